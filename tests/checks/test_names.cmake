# SPDX-License-Identifier: MIT
# The names the tests' registration files give tests, from their text:
# tests/CMakeLists.txt and each room's tests.cmake. A test is named where a
# line begins with add_test(NAME <name> or with a call of a function that
# adds tests, which this tree names add_..._test or add_..._control, and
# whose first argument is the name: a new such function is read as it
# stands. Included by the checks that hold the registered tests and
# CONTRIBUTING's map to them. And the tests a build registers, from ctest's
# listing.
#
#   test_names_in(<tests folder> <out>)
#   registered_in(<ctest> <build> <configuration or ""> <json out> <tests out> <cases out>)
#       the listing (ctest --show-only=json-v1), the names of the tests it
#       holds, and of those among them that are GoogleTest cases

include(${CMAKE_CURRENT_LIST_DIR}/suite_environment.cmake)

function(test_names_in folder out)
    file(GLOB files "${folder}/CMakeLists.txt" "${folder}/*/tests.cmake")
    set(names "")
    foreach(file IN LISTS files)
        file(READ "${file}" sources)
        string(REGEX MATCHALL "\n *add_(test\\(NAME|[a-z_]*(test|control)\\()[ \n]*[a-z][a-z0-9-]*[ \n)]"
            named "${sources}")
        list(TRANSFORM named REPLACE "^\n *[a-z_]+\\((NAME)?[ \n]*([a-z][a-z0-9-]*).*$" "\\2")
        list(APPEND names ${named})
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

function(registered_in ctest build config json_out tests_out cases_out)
    set(configuration "")
    if(config)
        set(configuration -C ${config})
    endif()
    # The cases are found as ctest runs, through the suite's own listing,
    # which the user's GTEST_* variables would change.
    suite_environment(unset)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset}
        ${ctest} --test-dir ${build} ${configuration} --show-only=json-v1
        OUTPUT_VARIABLE json ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ctest --show-only=json-v1 in ${build} gave ${status}:\n${errors}")
    endif()
    set(tests "")
    set(cases "")
    string(JSON count LENGTH "${json}" tests)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON name GET "${json}" tests ${index} name)
            string(JSON command ERROR_VARIABLE none GET "${json}" tests ${index} command)
            if(command MATCHES "\"--gtest_filter=([^\"]*)\"" AND CMAKE_MATCH_1 STREQUAL name)
                list(APPEND cases "${name}")
            else()
                list(APPEND tests "${name}")
            endif()
        endforeach()
    endif()
    set(${json_out} "${json}" PARENT_SCOPE)
    set(${tests_out} "${tests}" PARENT_SCOPE)
    set(${cases_out} "${cases}" PARENT_SCOPE)
endfunction()
