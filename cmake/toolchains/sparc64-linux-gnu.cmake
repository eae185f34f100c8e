# SPDX-License-Identifier: MIT
# 64-bit SPARC Linux (Debian's sparc64 port), built with Debian's
# sparc64-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR sparc64)
set(FORMAT_DEMO_TRIPLET sparc64-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH sparc64)
set(FORMAT_DEMO_DEBIAN_ARCH sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
