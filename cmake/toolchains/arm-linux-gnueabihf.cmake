# SPDX-License-Identifier: MIT
# 32-bit ARM Linux, hard-float EABI (Debian's armhf), built with Debian's
# arm-linux-gnueabihf-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(FORMAT_DEMO_TRIPLET arm-linux-gnueabihf)
set(FORMAT_DEMO_QEMU_ARCH arm)
set(FORMAT_DEMO_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
