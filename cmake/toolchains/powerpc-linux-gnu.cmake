# SPDX-License-Identifier: MIT
# 32-bit big-endian PowerPC Linux (Debian's powerpc port), built with
# Debian's powerpc-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(FORMAT_DEMO_TRIPLET powerpc-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH ppc)
set(FORMAT_DEMO_DEBIAN_ARCH powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
