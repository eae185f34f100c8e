# SPDX-License-Identifier: MIT
# s390x Linux, built with Debian's s390x-linux-gnu-g++ and run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(FORMAT_DEMO_TRIPLET s390x-linux-gnu)
set(FORMAT_DEMO_QEMU_ARCH s390x)
set(FORMAT_DEMO_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
