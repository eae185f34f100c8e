# SPDX-License-Identifier: MIT
# Alpha Linux (Debian's alpha port), built with Debian's
# alpha-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR alpha)
set(FORMAT_DEMO_TRIPLET alpha-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH alpha)
set(FORMAT_DEMO_DEBIAN_ARCH alpha)
# qemu-alpha crashes on every statically linked program, a trivial C one
# too; a dynamic one runs, its loader and libraries found through -L.
set(FORMAT_DEMO_STATIC_PROBLEM "qemu-alpha crashes on every statically linked program")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
