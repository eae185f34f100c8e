# SPDX-License-Identifier: MIT
# 32-bit little-endian MIPS Linux, built with Debian's mipsel-linux-gnu-g++
# and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(FORMAT_DEMO_TRIPLET mipsel-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH mipsel)
set(FORMAT_DEMO_DEBIAN_ARCH mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
