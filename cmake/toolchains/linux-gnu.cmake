# SPDX-License-Identifier: MIT
# What the Linux cross toolchains share: Debian's cross compiler for
# FORMAT_DEMO_TRIPLET, its libraries under /usr/<triplet>, and qemu-user to
# run what it builds. Included by the toolchain file of each target.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FORMAT_DEMO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FORMAT_DEMO_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${FORMAT_DEMO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L lets a dynamically linked program find the target's loader and libc.
find_program(FORMAT_DEMO_QEMU_${FORMAT_DEMO_QEMU_ARCH} qemu-${FORMAT_DEMO_QEMU_ARCH}-static
    REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${FORMAT_DEMO_QEMU_${FORMAT_DEMO_QEMU_ARCH}} -L /usr/${FORMAT_DEMO_TRIPLET})
