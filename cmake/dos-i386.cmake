# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-building VITREOUS.EXE with Debian's g++ (g++-multilib): real-mode
# code (-m16) for a 386 with an FPU, freestanding, linked by src/dos's
# script into an MZ executable.
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(INTRO_TARGET_DOS ON CACHE BOOL "Build VITREOUS.EXE for DOS" FORCE)

# Struct copies and clears go to our memcpy and memset: gcc's inline string
# instructions would address with SI, DI and CX in 16-bit code. No loop is
# turned into a call of them either (memset itself is such a loop).
set(dos_flags "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-stack-protector \
-mstringop-strategy=libcall -fno-tree-loop-distribute-patterns \
-fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections \
-mpreferred-stack-boundary=2 -flto")
set(CMAKE_C_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -march=i386 -flto -nostdlib -static -no-pie")
