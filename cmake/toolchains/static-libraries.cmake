# Included after project() by the aarch64 and armhf toolchains: a static
# link takes archives, so find_library must not pick a shared object. (The
# platform's own settings reset the suffixes after the toolchain file has
# run.)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
