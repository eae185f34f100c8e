# SPDX-License-Identifier: MIT
# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer as an
# interface target; any finding ends the process with an error.
add_library(format_demo_sanitizers INTERFACE)

if(FORMAT_DEMO_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "FORMAT_DEMO_SANITIZE needs GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    set(_format_demo_sanitizer_flags
        -fsanitize=address,undefined
        -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(format_demo_sanitizers INTERFACE ${_format_demo_sanitizer_flags})
    target_link_options(format_demo_sanitizers INTERFACE ${_format_demo_sanitizer_flags})
endif()
