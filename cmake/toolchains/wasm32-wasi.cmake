# WebAssembly (wasm32-wasi) with Debian's clang 14: the C library from
# wasi-libc, the C++ library from libc++-14-dev-wasm32 and
# libc++abi-14-dev-wasm32, the compiler's runtime (128-bit division) from
# libclang-rt-14-dev-wasm32, the linker from lld-14. Debian puts the target's
# headers and libraries under /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, where clang looks by itself for this target.
#
# The program is a WASI command, quentravolis.wasm; tests run it under
# node's WASI (cmake/runners/wasi-run.sh), and web/ makes the page from it.
set(CMAKE_SYSTEM_NAME Generic)  # CMake 3.25 has no platform file for WASI
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
# Each module links at -O0 (web/CMakeLists.txt, web/engine/CMakeLists.txt),
# so that clang never runs binaryen's wasm-opt on it.
# The page carries the module as base64: small code is worth more than fast.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../runners/wasi-run.sh)
