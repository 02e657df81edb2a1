# Freestanding build for a Cortex-M0+ (Thumb, no operating system) with
# Debian's arm-none-eabi compiler: no exceptions, no RTTI, no C++ runtime.
# Only libraries are built; there is nothing to link a program against.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_C_FLAGS_INIT "-mthumb -mcpu=cortex-m0plus -ffreestanding")
set(CMAKE_CXX_FLAGS_INIT "-mthumb -mcpu=cortex-m0plus -ffreestanding -fno-exceptions -fno-rtti")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
