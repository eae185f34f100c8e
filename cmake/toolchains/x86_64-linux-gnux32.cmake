# SPDX-License-Identifier: MIT
# x32, the x86-64 processor with 32-bit pointers (Debian's x32 port), built
# with Debian's x86_64-linux-gnux32-g++ and compiled only.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FORMAT_DEMO_TRIPLET x86_64-linux-gnux32)
set(FORMAT_DEMO_PACKAGE g++-x86-64-linux-gnux32)
set(FORMAT_DEMO_DEBIAN_ARCH x32)
set(FORMAT_DEMO_NO_EMULATOR "this kernel runs no x32 programs, and qemu-x86_64 takes none")
# Its libm.a is a linker script naming /usr/lib/x86_64-linux-gnux32/libm-2.36.a
# and libmvec.a there, where an x32 system keeps them and the cross toolchain
# does not (it has them under /usr/x86_64-linux-gnux32/lib).
set(FORMAT_DEMO_STATIC_PROBLEM "its libm.a names libraries at an x32 system's paths")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
