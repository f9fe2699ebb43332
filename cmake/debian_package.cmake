# SPDX-License-Identifier: MIT
# The Debian package of `make deb` (CPack), the quick way: whatever CMake installs (the
# programs, their man pages, the desktop entry, the icons and the metainfo), the copyright and
# changelog of debian/, with the library dependencies from dpkg-shlibdeps. The source package in
# debian/ builds the same package with debhelper.

set(DIARIX_MAINTAINER "The Diarix developers <diarix@diarix.org>"
    CACHE STRING "Maintainer field of the Debian package")

# debian/ is the source package (dpkg-buildpackage); its changelog names the version, which must
# be the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^diarix \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog begins with \"${changelog_top}\", not version "
                      "${PROJECT_VERSION}: add an entry for it (dch -v ${PROJECT_VERSION})")
endif()

# The copyright (Debian's machine-readable format) and the changelog of debian/, for the package
# CPack makes; a debhelper build installs them itself and turns this off.
option(DIARIX_DEBIAN_DOCS "Install debian/copyright and debian/changelog into the doc folder" ON)
if(DIARIX_DEBIAN_DOCS)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/package/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(diarix_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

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
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, cups-client")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://diarix.org/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
