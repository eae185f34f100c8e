# SPDX-License-Identifier: MIT
# 32-bit PA-RISC Linux (Debian's hppa port), built with Debian's
# hppa-linux-gnu-g++ and run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR hppa)
set(FORMAT_DEMO_TRIPLET hppa-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH hppa)
set(FORMAT_DEMO_DEBIAN_ARCH hppa)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
