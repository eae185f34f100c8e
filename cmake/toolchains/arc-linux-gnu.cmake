# SPDX-License-Identifier: MIT
# ARC Linux (ARCv2), built with Debian's arc-linux-gnu-g++-12 and compiled
# only. Debian 12 builds no such architecture, so its row goes by the GNU
# triplet.
set(CMAKE_SYSTEM_PROCESSOR arc)
set(FORMAT_DEMO_TRIPLET arc-linux-gnu)
set(FORMAT_DEMO_COMPILER_SUFFIX -12)
set(FORMAT_DEMO_PACKAGE g++-12-arc-linux-gnu)
set(FORMAT_DEMO_DEBIAN_ARCH arc-linux-gnu)
set(FORMAT_DEMO_NO_EMULATOR "qemu-user has no ARC emulator")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
