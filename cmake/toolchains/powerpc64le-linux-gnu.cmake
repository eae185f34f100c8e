# SPDX-License-Identifier: MIT
# 64-bit little-endian POWER Linux, built with Debian's
# powerpc64le-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(FORMAT_DEMO_TRIPLET powerpc64le-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH ppc64le)
set(FORMAT_DEMO_DEBIAN_ARCH ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
