# WebAssembly (wasm32) with Debian's clang and lld, against Debian's wasi-libc
# for the C headers and, where a module needs one, malloc. No exceptions, no
# RTTI, no C++ runtime. Bulk memory, so that memcpy and memset become single
# instructions, and SIMD, so that a 16-byte copy is one load and one store
# (the decoders then run about 1.8 times as fast).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_C_FLAGS_INIT "-mbulk-memory -msimd128")
set(CMAKE_CXX_FLAGS_INIT "-mbulk-memory -msimd128 -fno-exceptions -fno-rtti")
# A module has no start function: its caller calls the functions it exports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostartfiles -Wl,--no-entry")
# Linked without the compile flags: given an -O flag, clang runs wasm-opt
# after lld with the features off, which then rejects bulk memory.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> --target=wasm32-wasi <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
