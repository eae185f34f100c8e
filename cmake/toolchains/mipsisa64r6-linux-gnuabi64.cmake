# SPDX-License-Identifier: MIT
# 64-bit big-endian MIPS Linux, release 6, n64 ABI, built with Debian's
# mipsisa64r6-linux-gnuabi64-g++-12 and run under qemu-user, which takes a
# release 6 processor from the program's ELF flags. Release 6 is not
# binary-compatible with the earlier MIPS targets. Debian 12 builds no such
# architecture, so its row goes by the GNU triplet.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(FORMAT_DEMO_TRIPLET mipsisa64r6-linux-gnuabi64)
set(FORMAT_DEMO_COMPILER_SUFFIX -12)
set(FORMAT_DEMO_PACKAGE g++-12-mipsisa64r6-linux-gnuabi64)
set(FORMAT_DEMO_QEMU_ARCH mips64)
set(FORMAT_DEMO_DEBIAN_ARCH mipsisa64r6-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
