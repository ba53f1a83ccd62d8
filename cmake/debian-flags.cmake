# A Debian package's build (the dist-deb-* presets) takes Debian's compiler
# and linker flags, hardening and all, from dpkg-buildflags for the
# architecture that DEB_HOST_ARCH names (this machine's when unset); the
# package's architecture comes from the compiler (packaging.cmake), which
# must agree with DEB_HOST_ARCH. Included before project(), so that the
# flags are the build's own from its first configure; dpkg-buildflags maps
# the folder it runs in out of the programs, so it runs in the checkout's.
option(QUENTRAVOLIS_DEBIAN_FLAGS "Take the compiler and linker flags from dpkg-buildflags" OFF)
if(QUENTRAVOLIS_DEBIAN_FLAGS)
  if(NOT DEFINED CACHE{CMAKE_CXX_FLAGS})
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    set(CMAKE_CXX_FLAGS "${debian_CPPFLAGS} ${debian_CXXFLAGS}" CACHE STRING "C++ compiler flags (dpkg-buildflags)")
    set(CMAKE_EXE_LINKER_FLAGS "${debian_LDFLAGS}" CACHE STRING "Program linker flags (dpkg-buildflags)")
  endif()
endif()
