# SPDX-License-Identifier: MIT
# clang-tidy and cppcheck run on each C and C++ source as it compiles, of
# every target that asks; the tests check with clang-format that every C
# and C++ file is formatted as .clang-format says, and with shellcheck every
# shell script.
#
#   format_demo_analyse(<target> [<cppcheck argument>...])

# Each tool is found as FORMAT_DEMO_<TOOL>_EXE (Needs.cmake names those
# missing, with their packages).
if(FORMAT_DEMO_STATIC_ANALYSIS)
    foreach(tool IN ITEMS clang-tidy cppcheck clang-format shellcheck)
        string(MAKE_C_IDENTIFIER "${tool}" variable)
        string(TOUPPER "FORMAT_DEMO_${variable}_EXE" variable)
        find_program(${variable} NAMES ${tool})
        if(NOT ${variable})
            format_demo_needs(/usr/bin/${tool} "FORMAT_DEMO_STATIC_ANALYSIS needs ${tool}")
        endif()
    endforeach()
endif()

function(format_demo_analyse target)
    if(NOT FORMAT_DEMO_STATIC_ANALYSIS)
        return()
    endif()
    # Extra arguments go to cppcheck. clang-tidy parses the compiler's own
    # command line, where GCC's warnings are unknown to it. C sources get
    # the same, through the properties for C.
    set(tidy "${FORMAT_DEMO_CLANG_TIDY_EXE};--quiet;--extra-arg=-Wno-unknown-warning-option")
    # Information on how far cppcheck looked (newer versions give it, and
    # exit with the error code for it) is not a finding.
    set(cppcheck "${FORMAT_DEMO_CPPCHECK_EXE};--enable=warning,style,performance,portability;--library=posix;--inline-suppr;--error-exitcode=1;--quiet;--suppress=normalCheckLevelMaxBranches;--suppress=toomanyconfigs;${ARGN}")
    set_target_properties(${target} PROPERTIES
        CXX_CLANG_TIDY "${tidy}" CXX_CPPCHECK "${cppcheck}"
        C_CLANG_TIDY "${tidy}" C_CPPCHECK "${cppcheck}")
endfunction()
