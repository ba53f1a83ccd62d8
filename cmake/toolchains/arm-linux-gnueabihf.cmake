# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf: ARMv7-A, VFPv3-D16, Thumb-2; a Raspberry Pi 2, 3, 4 or 5 on a 32-bit
# system) with Debian's g++-arm-linux-gnueabihf, whose defaults are that
# target. Not for the ARMv6 Pi Zero and Pi 1: Debian's armhf C library is
# ARMv7 code, and a static program carries it. Every program is linked
# statically, and qemu-arm (Debian's qemu-user) runs it here on the Pi 2's
# Cortex-A7, the oldest ARMv7 core of the family.
#
# Libraries for the target come from the cross C library under
# /usr/arm-linux-gnueabihf and from Debian's armhf packages installed beside
# this machine's own (dpkg --add-architecture armhf; GNU MPFR for the
# reference tests as libmpfr-dev:armhf).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/static-libraries.cmake)

# The armhf packages keep their architecture's headers (gmp.h) here, where
# the cross compiler does not look by itself.
set(CMAKE_C_FLAGS_INIT "-idirafter /usr/include/arm-linux-gnueabihf")
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include/arm-linux-gnueabihf")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu cortex-a7 -L /usr/arm-linux-gnueabihf)
