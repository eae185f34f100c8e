# SPDX-License-Identifier: MIT
# 64-bit RISC-V Linux, built with Debian's riscv64-linux-gnu-g++ and run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(FORMAT_DEMO_TRIPLET riscv64-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH riscv64)
set(FORMAT_DEMO_DEBIAN_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
