# SPDX-License-Identifier: MIT
# What the Linux cross toolchains share: Debian's cross compiler for
# FORMAT_DEMO_TRIPLET (named FORMAT_DEMO_TRIPLET-g++, with
# FORMAT_DEMO_COMPILER_SUFFIX after it where Debian ships only a versioned
# name), its libraries under /usr/<triplet>, and qemu-user to run what it
# builds, qemu-FORMAT_DEMO_QEMU_ARCH-static. A target that no emulator here
# runs sets no FORMAT_DEMO_QEMU_ARCH and says why in FORMAT_DEMO_NO_EMULATOR:
# it is compiled, and the tests that run its programs are left out.
# Included by the toolchain file of each target.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FORMAT_DEMO_TRIPLET}-gcc${FORMAT_DEMO_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${FORMAT_DEMO_TRIPLET}-g++${FORMAT_DEMO_COMPILER_SUFFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${FORMAT_DEMO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(FORMAT_DEMO_QEMU_ARCH)
    # -L lets a dynamically linked program find the target's loader and libc.
    find_program(FORMAT_DEMO_QEMU_${FORMAT_DEMO_QEMU_ARCH} qemu-${FORMAT_DEMO_QEMU_ARCH}-static
        REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${FORMAT_DEMO_QEMU_${FORMAT_DEMO_QEMU_ARCH}} -L /usr/${FORMAT_DEMO_TRIPLET})
elseif(NOT FORMAT_DEMO_NO_EMULATOR)
    message(FATAL_ERROR "a Linux toolchain file sets FORMAT_DEMO_QEMU_ARCH, or says in "
        "FORMAT_DEMO_NO_EMULATOR why no emulator runs its programs")
endif()
