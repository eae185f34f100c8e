# SPDX-License-Identifier: MIT
# Strict warnings as an interface target, so each target opts in by linking.
# Warnings become errors through CMake's own COMPILE_WARNING_AS_ERROR, which
# the CI presets turn on.
add_library(format_demo_warnings INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(format_demo_warnings INTERFACE
        -Wall
        -Wextra
        -Wpedantic
        -Wconversion
        -Wsign-conversion
        -Wshadow
        -Wformat=2
        -Wcast-align
        -Wdouble-promotion
        -Wnull-dereference
        -Wimplicit-fallthrough
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(format_demo_warnings INTERFACE
            -Wduplicated-cond
            -Wduplicated-branches
            -Wlogical-op
            $<$<COMPILE_LANGUAGE:CXX>:-Wuseless-cast>)
    endif()
endif()
