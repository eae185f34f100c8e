# SPDX-License-Identifier: MIT
# x32, the x86-64 processor with 32-bit pointers (Debian's x32 port), built
# with Debian's x86_64-linux-gnux32-g++ and compiled only.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FORMAT_DEMO_TRIPLET x86_64-linux-gnux32)
set(FORMAT_DEMO_PACKAGE g++-x86-64-linux-gnux32)
set(FORMAT_DEMO_DEBIAN_ARCH x32)
set(FORMAT_DEMO_NO_EMULATOR "this kernel runs no x32 programs, and qemu-x86_64 takes none")
# Its static C library asks for a libmvec.a that the cross toolchain lacks.
set(FORMAT_DEMO_STATIC_PROBLEM "the x32 cross toolchain has no libmvec.a to link statically with")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
