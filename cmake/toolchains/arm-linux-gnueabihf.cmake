# Cross build for armhf (32-bit ARMv7, Thumb-2).
set(ZELTRA_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELTRA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
