# clang-tidy and cppcheck run on the program's source as it compiles, and a
# test checks that every C++ file is formatted as .clang-format says.
#
#   format_demo_analyse(<target> [<cppcheck argument>...])

if(FORMAT_DEMO_STATIC_ANALYSIS)
    find_program(FORMAT_DEMO_CLANG_TIDY_EXE NAMES clang-tidy clang-tidy-14 REQUIRED)
    find_program(FORMAT_DEMO_CPPCHECK_EXE NAMES cppcheck REQUIRED)
    find_program(FORMAT_DEMO_CLANG_FORMAT_EXE NAMES clang-format clang-format-14 REQUIRED)
endif()

function(format_demo_analyse target)
    if(NOT FORMAT_DEMO_STATIC_ANALYSIS)
        return()
    endif()
    # Extra arguments go to cppcheck.
    set_target_properties(${target} PROPERTIES
        CXX_CLANG_TIDY "${FORMAT_DEMO_CLANG_TIDY_EXE};--quiet"
        CXX_CPPCHECK "${FORMAT_DEMO_CPPCHECK_EXE};--enable=warning,style,performance,portability;--library=posix;--inline-suppr;--error-exitcode=1;--quiet;${ARGN}")
endfunction()

if(FORMAT_DEMO_STATIC_ANALYSIS AND BUILD_TESTING)
    file(GLOB_RECURSE _format_demo_cxx_files CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/*.hpp
        ${PROJECT_SOURCE_DIR}/bench/*.c)
    add_test(NAME clang-format
        COMMAND ${FORMAT_DEMO_CLANG_FORMAT_EXE} --dry-run --Werror ${_format_demo_cxx_files})
    set_tests_properties(clang-format PROPERTIES TIMEOUT ${FORMAT_DEMO_TEST_TIMEOUT})
endif()
