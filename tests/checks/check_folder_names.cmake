# SPDX-License-Identifier: MIT
# Configuring refuses a folder whose name CMake cannot build the tests in,
# naming the character, for each character in each folder under each
# generator it is refused for, and lets others through: from a folder made
# for each case, holding the tree's top CMakeLists.txt alone, which
# refuses before project() and so needs nothing else. A folder let through
# is shown past the refusal by project() identifying the compiler; it then
# fails for want of the rest of the tree, which is no concern here.
# The folders are made below a temporary folder whose path holds none of
# these characters, not below the build folder, whose path may hold a ':'.
# Included by a script made for the test, which sets SOURCE (the tree).

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TemporaryFolder.cmake)

set(failures "")

# Each case: its name, the folder that holds the character (source or
# build), the character by its code (a ';' cannot stand in a list), the
# generator, and refused or let-through. Every character refused in a
# folder, under each generator it is refused for, and some let through.
set(character_names 32 space 34 quote 35 hash 58 colon 59 semicolon 91 opening-bracket
    93 closing-bracket)
set(refused_in_source 34 59 91 93)
set(refused_in_build 34 59 91 93 35)
set(refused_under_make_in_source 35 58)
set(cases "")
foreach(generator IN ITEMS Ninja "Unix Makefiles")
    set(short ninja)
    if(generator MATCHES "Makefiles")
        set(short make)
    endif()
    foreach(holder IN ITEMS source build)
        set(codes ${refused_in_${holder}})
        if(short STREQUAL "make")
            list(APPEND codes ${refused_under_make_in_${holder}})
        endif()
        foreach(code IN LISTS codes)
            list(FIND character_names ${code} at)
            math(EXPR at "${at} + 1")
            list(GET character_names ${at} character_name)
            list(APPEND cases "${character_name}-in-${holder}-under-${short}|${holder}|${code}|${generator}|refused")
        endforeach()
    endforeach()
endforeach()
list(APPEND cases
    "hash-in-source-under-ninja|source|35|Ninja|let-through"
    "colon-in-source-under-ninja|source|58|Ninja|let-through"
    "colon-in-build-under-make|build|58|Unix Makefiles|let-through"
    "space-in-source-under-make|source|32|Unix Makefiles|let-through")

# A folder let through reaches project(), which needs the generator's tool.
find_program(NINJA ninja)
find_program(MAKE NAMES gmake make)
foreach(tool IN ITEMS NINJA MAKE)
    if(NOT ${tool})
        string(TOLOWER "${tool}" name)
        skip_test("no ${name} for the folders let through under it")
    endif()
endforeach()

format_demo_temporary_folder(format-demo-folder-names work)
set(refused 0)
set(let_through 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 holder)
    list(GET fields 2 code)
    list(GET fields 3 generator)
    list(GET fields 4 wanted)
    string(ASCII ${code} character)
    set(source "${work}/${name}/source")
    set(build "${work}/${name}/build")
    set(${holder} "${${holder}}-a${character}b")
    file(REMOVE_RECURSE "${work}/${name}")
    file(MAKE_DIRECTORY "${source}")
    file(COPY_FILE "${SOURCE}/CMakeLists.txt" "${source}/CMakeLists.txt")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE
            ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${generator}"
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE status)
    # CMake wraps its messages: a line break may stand for a space.
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(refusal "format-demo: CMake cannot build this tree in a folder whose path holds")
    # Ninja is offered only for what make alone refuses.
    set(ninja_offered OFF)
    if(output MATCHES "or Ninja")
        set(ninja_offered ON)
    endif()
    set(make_alone OFF)
    if(generator MATCHES "Makefiles" AND code IN_LIST refused_under_make_in_${holder})
        set(make_alone ON)
    endif()
    if(wanted STREQUAL "refused")
        if(status EQUAL 0 OR NOT output MATCHES "${refusal} '[${character}]'")
            string(APPEND failures "${name}: configuring from ${${holder}} under "
                "${generator} did not refuse it, naming '${character}' (status ${status}):\n"
                "${output}\n")
        elseif(NOT ninja_offered STREQUAL make_alone)
            string(APPEND failures "${name}: configuring offered Ninja as the way out: "
                "${ninja_offered}, where make alone refuses '${character}': ${make_alone}:\n"
                "${output}\n")
        else()
            math(EXPR refused "${refused} + 1")
        endif()
    elseif(output MATCHES "${refusal}")
        string(APPEND failures "${name}: configuring refused ${${holder}} under "
            "${generator}, which can build there:\n${output}\n")
    elseif(NOT output MATCHES "The CXX compiler identification is")
        string(APPEND failures "${name}: configuring from ${${holder}} under "
            "${generator} did not reach project():\n${output}\n")
    else()
        math(EXPR let_through "${let_through} + 1")
    endif()
endforeach()

file(REMOVE_RECURSE "${work}")
if(failures)
    check_failed("${failures}")
endif()
check_held("configuring refused the ${refused} folders it must, naming the character, "
    "and let the other ${let_through} through")
