# What the Linux cross toolchains share: Debian's <triple>-gcc/g++, with the
# target's libraries from /usr/<triple>. Executables run under qemu-user, so
# ctest and GoogleTest's test discovery work as on the host. The including
# file sets ZELTRA_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR and ZELTRA_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZELTRA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZELTRA_CROSS_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTRA_QEMU} -L /usr/${ZELTRA_CROSS_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${ZELTRA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
