# SPDX-License-Identifier: MIT
# SuperH SH-4 Linux (Debian's sh4 port), built with Debian's
# sh4-linux-gnu-g++ and compiled only.
set(CMAKE_SYSTEM_PROCESSOR sh4)
set(FORMAT_DEMO_TRIPLET sh4-linux-gnu)
set(FORMAT_DEMO_DEBIAN_ARCH sh4)
set(FORMAT_DEMO_NO_EMULATOR "qemu-sh4 hangs on static sh4 programs and crashes on dynamic ones")
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
