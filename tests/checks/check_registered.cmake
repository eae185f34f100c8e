# SPDX-License-Identifier: MIT
# No test drops out unseen: every test that the registration files in
# SOURCE/tests name (test_names.cmake) is registered in BUILD or was left
# out with the reason (LEFT_OUT, a line each), and none is registered that
# they do not name but for the GoogleTest cases; every registered test has a
# timeout; and with SUITE, the suite's binary, the cases registered are
# those it lists, each labelled `timing` for the run under contention. And
# no case skips past the suite's one skip, skip_for() in skips.hpp, which
# fails a skip where skips are failures: ctest keeps GoogleTest's own mark a
# skip whatever else a test is given.
# Included by a script made for the test, which sets CTEST, CONFIG (the
# configuration tested, or empty), BUILD, SOURCE (the source tree),
# LEFT_OUT and, where the suite must be registered, SUITE.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/test_names.cmake)

registered_in("${CTEST}" "${BUILD}" "${CONFIG}" json registered cases)

set(failures "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON test GET "${json}" tests ${index})
    string(JSON name GET "${test}" name)
    set(timeout "")
    set(labels "")
    string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
    if(NOT none)
        string(JSON property_count LENGTH "${properties}")
        math(EXPR property_last "${property_count} - 1")
        foreach(at RANGE ${property_last})
            string(JSON property GET "${properties}" ${at} name)
            if(property STREQUAL "TIMEOUT")
                string(JSON timeout GET "${properties}" ${at} value)
            elseif(property STREQUAL "LABELS")
                string(JSON labels GET "${properties}" ${at} value)
            endif()
        endforeach()
    endif()
    if(timeout STREQUAL "" OR timeout LESS_EQUAL 0)
        string(APPEND failures "${name} has no timeout\n")
    endif()
    if(name IN_LIST cases AND NOT labels MATCHES "\"timing\"")
        string(APPEND failures "${name}, a GoogleTest case, is not labelled timing\n")
    endif()
endforeach()

test_names_in("${SOURCE}/tests" named)
file(STRINGS "${LEFT_OUT}" left_out)
list(FILTER left_out EXCLUDE REGEX "^$")
foreach(name IN LISTS named)
    set(why ${left_out})
    list(FILTER why INCLUDE REGEX "^${name}: ")
    if(NOT name IN_LIST registered AND NOT why)
        string(APPEND failures "${name} is named in ${SOURCE}/tests but neither registered nor left "
            "out with a reason\n")
    endif()
    if(why)
        message(STATUS "left out: ${why}")
    endif()
endforeach()
foreach(name IN LISTS registered)
    if(NOT name IN_LIST named)
        string(APPEND failures "${name} is registered, but no file in ${SOURCE}/tests names it\n")
    endif()
endforeach()

if(DEFINED SUITE)
    suite_environment(unset)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset} ${SUITE} --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${SUITE} --gtest_list_tests gave ${status}")
    endif()
    # "Suite.\n  Case  # GetParam() = ...\n", a case a line.
    string(REPLACE "\n" ";" lines "${listing}")
    set(listed "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  ([^ ]+)")
            list(APPEND listed "${suite}${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT listed)
        string(APPEND failures "${SUITE} lists no cases\n")
    endif()
    foreach(name IN LISTS listed)
        if(NOT name IN_LIST cases)
            string(APPEND failures "${name}, a case the suite lists, is not registered\n")
        endif()
    endforeach()
    foreach(name IN LISTS cases)
        if(NOT name IN_LIST listed)
            string(APPEND failures "${name} is registered, but the suite lists no such case\n")
        endif()
    endforeach()
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/tests/*.cpp" "${SOURCE}/tests/*.hpp")
foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE}/${source}" skips REGEX "GTEST_SKIP")
    if(skips AND NOT source STREQUAL "tests/suite/skips.hpp")
        string(APPEND failures "${source} skips past skip_for() in tests/suite/skips.hpp: "
            "${skips}\n")
    endif()
endforeach()

if(failures)
    check_failed("${failures}")
endif()
list(LENGTH registered plain)
list(LENGTH cases suite)
check_held("${plain} tests and ${suite} GoogleTest cases registered, each with a timeout")
