# SPDX-License-Identifier: MIT
# clang-tidy and cppcheck run on each C and C++ source as it compiles, of
# every target that asks; the tests check with clang-format that every C
# and C++ file is formatted as .clang-format says, and with shellcheck every
# shell script.
#
#   format_demo_analyse(<target> [<cppcheck argument>...])

if(FORMAT_DEMO_STATIC_ANALYSIS)
    find_program(FORMAT_DEMO_CLANG_TIDY_EXE NAMES clang-tidy clang-tidy-14 REQUIRED)
    find_program(FORMAT_DEMO_CPPCHECK_EXE NAMES cppcheck REQUIRED)
    find_program(FORMAT_DEMO_CLANG_FORMAT_EXE NAMES clang-format clang-format-14 REQUIRED)
    find_program(FORMAT_DEMO_SHELLCHECK_EXE NAMES shellcheck REQUIRED)
endif()

function(format_demo_analyse target)
    if(NOT FORMAT_DEMO_STATIC_ANALYSIS)
        return()
    endif()
    # Extra arguments go to cppcheck. clang-tidy parses the compiler's own
    # command line, where GCC's warnings are unknown to it. C sources get
    # the same, through the properties for C.
    set(tidy "${FORMAT_DEMO_CLANG_TIDY_EXE};--quiet;--extra-arg=-Wno-unknown-warning-option")
    set(cppcheck "${FORMAT_DEMO_CPPCHECK_EXE};--enable=warning,style,performance,portability;--library=posix;--inline-suppr;--error-exitcode=1;--quiet;${ARGN}")
    set_target_properties(${target} PROPERTIES
        CXX_CLANG_TIDY "${tidy}" CXX_CPPCHECK "${cppcheck}"
        C_CLANG_TIDY "${tidy}" C_CPPCHECK "${cppcheck}")
endfunction()
