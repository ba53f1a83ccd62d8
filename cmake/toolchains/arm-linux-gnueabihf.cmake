# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf: ARMv7-A, VFPv3-D16, Thumb-2; a Raspberry Pi 2, 3, 4 or 5 on a 32-bit
# system) with Debian's g++-arm-linux-gnueabihf, whose defaults are that
# target. Not for the ARMv6 Pi Zero and Pi 1: Debian's armhf C library is
# ARMv7 code, and a static program carries it. qemu-arm runs it here on the
# Pi 2's Cortex-A7, the oldest ARMv7 core of the family.
set(QUENTRAVOLIS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu cortex-a7 -L /usr/arm-linux-gnueabihf)
