# SPDX-License-Identifier: GPL-2.0-or-later
# The package's version and maintainer, from packaging/changelog, the one
# place they are written: PACKAGE_VERSION (what both programs' --version
# print and the .deb carries) and PACKAGE_MAINTAINER.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^vitreous \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog does not begin with \"vitreous (VERSION)\"")
endif()
set(PACKAGE_VERSION ${CMAKE_MATCH_1})
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- (.+>)  ")
    set(PACKAGE_MAINTAINER ${CMAKE_MATCH_1})
    break()
  endif()
endforeach()
