# SPDX-License-Identifier: MIT
# 32-bit little-endian MIPS Linux, release 6, o32 ABI, built with Debian's
# mipsisa32r6el-linux-gnu-g++-12 and run under qemu-user, which takes a
# release 6 processor from the program's ELF flags. Release 6 is not
# binary-compatible with the earlier MIPS targets. Debian 12 builds no such
# architecture, so its row goes by the GNU triplet.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(FORMAT_DEMO_TRIPLET mipsisa32r6el-linux-gnu)
set(FORMAT_DEMO_COMPILER_SUFFIX -12)
set(FORMAT_DEMO_PACKAGE g++-12-mipsisa32r6el-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH mipsel)
set(FORMAT_DEMO_DEBIAN_ARCH mipsisa32r6el-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
