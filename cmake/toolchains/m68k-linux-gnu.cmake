# SPDX-License-Identifier: MIT
# Motorola 68000 Linux (Debian's m68k port), built with Debian's
# m68k-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR m68k)
set(FORMAT_DEMO_TRIPLET m68k-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH m68k)
set(FORMAT_DEMO_DEBIAN_ARCH m68k)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
