# SPDX-License-Identifier: MIT
# 64-bit big-endian PowerPC Linux (Debian's ppc64 port), built with Debian's
# powerpc64-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(FORMAT_DEMO_TRIPLET powerpc64-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH ppc64)
set(FORMAT_DEMO_DEBIAN_ARCH ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
