# SPDX-License-Identifier: MIT
# 64-bit little-endian MIPS Linux, n64 ABI, built with Debian's
# mips64el-linux-gnuabi64-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(FORMAT_DEMO_TRIPLET mips64el-linux-gnuabi64)
set(FORMAT_DEMO_QEMU_ARCH mips64el)
set(FORMAT_DEMO_DEBIAN_ARCH mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
