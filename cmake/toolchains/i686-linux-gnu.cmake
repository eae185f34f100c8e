# SPDX-License-Identifier: MIT
# i686 Linux, built with Debian's i686-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FORMAT_DEMO_TRIPLET i686-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH i386)
set(FORMAT_DEMO_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
