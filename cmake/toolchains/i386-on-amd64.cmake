# SPDX-License-Identifier: MIT
# 32-bit x86 (Debian's i386), built with Debian's i686-linux-gnu-g++ and run
# natively: an x86-64 Linux kernel runs 32-bit programs as they are, so the
# whole suite runs, with the real /proc, seccomp, terminals and preloading.
# The programs load the cross toolchain's own loader and libraries, which
# need no package of the i386 architecture on the machine.
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(FORMAT_DEMO_DEBIAN_ARCH i386)

# An old-style RPATH, which also serves the libraries' own dependencies (the
# C++ library's libm, for one), where RUNPATH would not.
set(FORMAT_DEMO_I386_LIBRARIES /usr/i686-linux-gnu/lib)
set(FORMAT_DEMO_I386_RPATH "-Wl,--disable-new-dtags,-rpath,${FORMAT_DEMO_I386_LIBRARIES}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=${FORMAT_DEMO_I386_LIBRARIES}/ld-linux.so.2 ${FORMAT_DEMO_I386_RPATH}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${FORMAT_DEMO_I386_RPATH}")
