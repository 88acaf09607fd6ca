# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DBUILD=DIR -DTOOLCHAIN=FILE -P dos_fresh.cmake: forgets the DOS
# build's configuration when the toolchain file is newer than it. The
# toolchain's flags reach a build only at its first configuration, so a
# build made before they changed would go on linking with the old ones.
if(EXISTS "${BUILD}/CMakeCache.txt" AND "${TOOLCHAIN}" IS_NEWER_THAN "${BUILD}/CMakeCache.txt")
  message(STATUS "The DOS toolchain changed: configuring ${BUILD} afresh")
  file(REMOVE_RECURSE "${BUILD}/CMakeCache.txt" "${BUILD}/CMakeFiles")
endif()
