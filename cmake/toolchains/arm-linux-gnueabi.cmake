# SPDX-License-Identifier: MIT
# 32-bit ARM Linux, soft-float EABI (Debian's armel), built with Debian's
# arm-linux-gnueabi-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(FORMAT_DEMO_TRIPLET arm-linux-gnueabi)
set(FORMAT_DEMO_QEMU_ARCH arm)
set(FORMAT_DEMO_DEBIAN_ARCH armel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
