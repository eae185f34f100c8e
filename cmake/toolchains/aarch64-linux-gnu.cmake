# SPDX-License-Identifier: MIT
# aarch64 Linux, built with Debian's aarch64-linux-gnu-g++ and run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FORMAT_DEMO_TRIPLET aarch64-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH aarch64)
set(FORMAT_DEMO_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
