# What every cross build for a Debian Linux target shares, included by its
# toolchain file after it sets QUENTRAVOLIS_TRIPLET (the GNU triplet, which
# names Debian's cross compiler and the multiarch folders) and
# CMAKE_SYSTEM_PROCESSOR. Every program is linked statically: one file that
# runs on any Linux of that kind, and that qemu-user runs here without the
# target's dynamic loader.
#
# Libraries for the target come from the cross C library under
# /usr/TRIPLET and from Debian's packages of that architecture installed
# beside this machine's own (dpkg --add-architecture; GNU MPFR for the
# reference tests).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUENTRAVOLIS_TRIPLET})

set(CMAKE_C_COMPILER ${QUENTRAVOLIS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENTRAVOLIS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENTRAVOLIS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/static-libraries.cmake)

# The architecture's packages keep their headers (gmp.h) here, where the
# cross compiler does not look by itself.
set(CMAKE_C_FLAGS_INIT "-idirafter /usr/include/${QUENTRAVOLIS_TRIPLET}")
set(CMAKE_CXX_FLAGS_INIT "-idirafter /usr/include/${QUENTRAVOLIS_TRIPLET}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
