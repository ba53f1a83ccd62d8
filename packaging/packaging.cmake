# Installation and packaging: `cmake --install` puts the program in bin/ and
# its manual page in share/man/man1/; CPack turns the same tree into a Debian
# package. Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)
install(TARGETS quentravolis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed copy loses the compilers' names (.comment), as Debian's own
# packages do.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quentravolis\" COMMAND_ERROR_IS_FATAL ANY)")
endif()

# Debian installs manual pages compressed; -n leaves the name and time stamp
# out of the archive, so the package is the same from build to build.
set(QUENTRAVOLIS_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/man/quentravolis.1)
find_program(QUENTRAVOLIS_GZIP gzip)
if(QUENTRAVOLIS_GZIP)
  set(compressed_page ${CMAKE_CURRENT_BINARY_DIR}/man/quentravolis.1.gz)
  add_custom_command(OUTPUT ${compressed_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${QUENTRAVOLIS_GZIP} -9 -n -c ${QUENTRAVOLIS_MAN_PAGE} > ${compressed_page}
    DEPENDS ${QUENTRAVOLIS_MAN_PAGE}
    COMMENT "Compressing the manual page")
  set(compressed_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${compressed_changelog}
    COMMAND ${QUENTRAVOLIS_GZIP} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog > ${compressed_changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(quentravolis_man_page ALL DEPENDS ${compressed_page} ${compressed_changelog})
  set(installed_page ${compressed_page})
  set(installed_changelog ${compressed_changelog})
else()
  set(installed_page ${QUENTRAVOLIS_MAN_PAGE})
  set(installed_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
endif()
# Windows has no manual pages; its zip (scripts/release.sh) has a README.txt.
if(NOT WIN32)
  install(FILES ${installed_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${installed_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The performance study beside the program, where the manual page points:
# the report, its table and its plots, uncompressed so that the report's
# links to the others still work.
file(GLOB QUENTRAVOLIS_STUDY_PLOTS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.svg)
set(QUENTRAVOLIS_STUDY_DOCUMENTS ${CMAKE_CURRENT_SOURCE_DIR}/docs/performance.md
  ${CMAKE_CURRENT_SOURCE_DIR}/docs/performance.tsv ${QUENTRAVOLIS_STUDY_PLOTS})
if(WIN32)
  install(FILES ${QUENTRAVOLIS_STUDY_DOCUMENTS} DESTINATION docs)
else()
  install(FILES ${QUENTRAVOLIS_STUDY_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The web edition beside them, the one page a browser opens offline: built
# for WebAssembly by its own build (the web presets), so a build that
# packages it is told where it lies; the release script does.
set(QUENTRAVOLIS_WEB_PAGE "" CACHE FILEPATH "The built web page (quentravolis.html) to install beside the study")
if(QUENTRAVOLIS_WEB_PAGE)
  if(NOT EXISTS "${QUENTRAVOLIS_WEB_PAGE}")
    message(FATAL_ERROR "QUENTRAVOLIS_WEB_PAGE names ${QUENTRAVOLIS_WEB_PAGE}, which does not exist")
  endif()
  if(WIN32)
    install(FILES ${QUENTRAVOLIS_WEB_PAGE} DESTINATION docs RENAME quentravolis.html)
  else()
    install(FILES ${QUENTRAVOLIS_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME quentravolis.html)
  endif()
endif()

# The package's copyright file in Debian's machine-readable form, its text
# taken from LICENSE so that the two cannot drift apart.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*)" _ "${license}")
set(copyright_holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
set(copyright_file ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright)
file(CONFIGURE OUTPUT ${copyright_file} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quentravolis

Files: *
Copyright: @copyright_holders@
License: Expat
 @license_body@
")
if(NOT WIN32)
  install(FILES ${copyright_file} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()

# Whoever builds the package maintains it: their name and address go into
# the package's Maintainer field and its changelog.
set(QUENTRAVOLIS_MAINTAINER "The Quentravolis authors <quentravolis@example.org>" CACHE STRING
  "Maintainer of the Debian package: a name and an address in angle brackets")
# A native package's changelog; the date is the last commit's when the
# release script sets SOURCE_DATE_EPOCH, which string(TIMESTAMP) follows.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog.in
  ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)

# What lintian still reports about the package, each with its reason.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quentravolis)
endif()

set(CPACK_PACKAGE_NAME quentravolis)
set(CPACK_PACKAGE_VENDOR "The Quentravolis authors")
set(CPACK_PACKAGE_CONTACT "${QUENTRAVOLIS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-element wire beam designer for radio amateurs")
set(CPACK_PACKAGE_DESCRIPTION
  "Type one frequency in megahertz and quentravolis designs a two-element beam\n"
  "made of wire for it: a centre-fed driven element, its two legs, a slightly\n"
  "shorter parasitic director and the spacing between them, all in feet,\n"
  "followed by a diagram of how the wires hang and some practical advice.\n"
  "Every figure is computed exactly in single precision, so the output is the\n"
  "same bytes on every machine.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps finds them in the built program: none for
# the static program, the C library's package for a shared one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for Debian's name of its target.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL "aarch64-linux-gnu")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL "arm-linux-gnueabihf")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
endif()
include(CPack)

if(QUENTRAVOLIS_TESTS)
  add_test(NAME man_page_renders
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/man_page_test.sh ${QUENTRAVOLIS_MAN_PAGE})
  set_tests_properties(man_page_renders PROPERTIES LABELS package SKIP_RETURN_CODE 77)
  # Both run the installed program, so only where it runs on this machine.
  if(NOT CMAKE_CROSSCOMPILING)
    foreach(mode install deb)
      add_test(NAME package_${mode}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/package_test.sh ${mode}
          ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests/transcripts/cases/typical.out $<CONFIG>
          "${QUENTRAVOLIS_WEB_PAGE}")
      set_tests_properties(package_${mode} PROPERTIES LABELS package SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()
