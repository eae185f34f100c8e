# SPDX-License-Identifier: MIT
# 32-bit big-endian MIPS Linux, o32 ABI, built with Debian's
# mips-linux-gnu-g++ and run under qemu-user. Debian 12 builds no such
# architecture, so its row goes by the GNU triplet.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(FORMAT_DEMO_TRIPLET mips-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH mips)
set(FORMAT_DEMO_DEBIAN_ARCH mips-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
