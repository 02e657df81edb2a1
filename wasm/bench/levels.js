// The ZELTRA levels the benchmark decodes: the default's neighbour and the best.
export const zeltraLevels = [9, 12];
