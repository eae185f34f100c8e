# SPDX-License-Identifier: MIT
# 64-bit big-endian MIPS Linux, n64 ABI, built with Debian's
# mips64-linux-gnuabi64-g++ and run under qemu-user. Debian 12 builds no
# such architecture, so its row goes by the GNU triplet.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(FORMAT_DEMO_TRIPLET mips64-linux-gnuabi64)
set(FORMAT_DEMO_QEMU_ARCH mips64)
set(FORMAT_DEMO_DEBIAN_ARCH mips64-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
