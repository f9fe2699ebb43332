# SPDX-License-Identifier: MIT
# The Debian package of `make deb` (CPack): the programs, their man pages, the desktop
# entry, the icons and the metainfo, the licence as /usr/share/doc/diarix/copyright in Debian's
# machine-readable format and a changelog, with the library dependencies from dpkg-shlibdeps.

set(DIARIX_MAINTAINER "The Diarix developers <diarix@diarix.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(DIARIX_RELEASE_DATE "Tue, 22 Dec 2026 12:00:00 +0000"
    CACHE STRING "Date of this version, for the package's changelog (RFC 5322)")

# copyright: the MIT licence of LICENSE and the terms of the compiled-in font data (NOTICE).
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(licence_text "")
set(in_terms FALSE)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Permission is hereby granted")
    set(in_terms TRUE)
  endif()
  if(in_terms)
    if(line STREQUAL "")
      string(APPEND licence_text " .\n")
    else()
      string(APPEND licence_text " ${line}\n")
    endif()
  endif()
endforeach()
set(DIARIX_LICENCE_TEXT "${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.tmpl ${PROJECT_BINARY_DIR}/package/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.tmpl ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/package/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  COMMENT "Compressing the changelog")
add_custom_target(diarix_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME diarix)
set(CPACK_PACKAGE_VENDOR "The Diarix developers")
set(CPACK_PACKAGE_CONTACT "${DIARIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diary and small-expense book, one day per screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Diarix shows one day at a time: the weekday and the date, fourteen lines
of text and beside each line an amount. It moves from day to day, jumps to a
typed date, searches the month for the next day with entries, shows the
totals of the day and of the month, and prints the day or the whole month.
.
It keeps the keys, the German texts, the sounds and the file format of the
DOS program it continues. zefra creates the file of a year, diarix-export
writes the entries as CSV, Markdown or JSON, diarix-find finds lines in every
year, lpt2pdf turns printed pages into PDF, and diarix-sync shares the diary
between machines through git, merging the year files line by line with
diarix-merge.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # diarix_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time, not linked: the fonts lpt2pdf draws with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# SDL draws its message boxes (a second diary says so in one) with zenity or the X core fonts.
# diarix-sync runs git.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | xfonts-base, git")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
