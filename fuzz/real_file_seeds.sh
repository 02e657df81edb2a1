#!/usr/bin/env bash
# Writes seeds for optimal_roundtrip_fuzzer into DIR: pieces of real XML,
# HTML and source files of this system behind a first byte that picks the
# level: 160 KiB (past the end of the parser's first stretch) at level 10,
# 32 KiB at level 11 and 8 KiB at level 12, the slowest.
#   fuzz/real_file_seeds.sh DIR
set -euo pipefail
out=${1:?usage: real_file_seeds.sh DIR}
mkdir -p "$out"

pick() {  # ROOT NAME...: the largest readable files of those names, three of them
  local root=$1
  shift
  find "$root" -type f -readable "$@" -printf '%s %p\n' 2>/dev/null | sort -rn | awk 'NR <= 3' | cut -d' ' -f2-
}

mapfile -t files < <(
  pick /usr/share \( -name '*.xml' -o -name '*.svg' \)
  pick /usr/share/doc \( -name '*.html' -o -name '*.htm' \)
  pick /usr/include \( -name '*.h' -o -name '*.hpp' \))
count=0
for file in "${files[@]}"; do
  for level_size in 0:163840 1:32768 2:8192; do
    { printf "\\x0${level_size%:*}"; head -c "${level_size#*:}" "$file"; } > "$out/piece-$count"
    count=$(( count + 1 ))
  done
done
echo "real_file_seeds: $count pieces of ${#files[@]} files in $out" >&2
