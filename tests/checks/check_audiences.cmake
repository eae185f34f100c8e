# SPDX-License-Identifier: MIT
# Which tests each build runs, held to what the tree declares, in the parts
# whose builds are given. Run by CI, not registered: a check that a build's
# option could switch off would judge nothing where it is off.
#
# With TREE, a build with the tree's checks: a plain build (PLAIN),
# configured alike but for them, registers exactly the tests TREE declares
# for the program or the build (its tests/audiences.txt) and exactly the
# GoogleTest cases TREE registers outside the patterns it declares for the
# tree; README names, test by test, what TREE declares for the build, and
# the suite's filters with their audiences; and each preset of PRESETS has
# FORMAT_DEMO_TREE_CHECKS as README says, PLAIN off and TREE on.
#   cmake -DCTEST=<ctest> -DPLAIN=<build> -DTREE=<build> -DREADME=<file>
#         -DPRESETS=<CMakePresets.json> -P check_audiences.cmake
#
# With INSTALLED, a tests-only build for a program installed from PLAIN:
# INSTALLED registers exactly PLAIN's tests and cases less those PLAIN
# declares for the build. With CONTRIBUTING and PRESET_BUILDS (a list of
# <preset>=<build>, split at commas), each test CONTRIBUTING says presets run ("`a` and `b`
# run `test`") is registered in each such preset's build.
#   cmake -DCTEST=<ctest> -DPLAIN=<build> -DINSTALLED=<build>
#         [-DCONTRIBUTING=<file> -DPRESET_BUILDS=<list>] -P check_audiences.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checker.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/test_names.cmake)

set(failures "")
set(held "")

# What a build declares, from its tests/audiences.txt: audience_of_<test>,
# and <prefix>_patterns, the regular expressions of the suite's filters
# declared for the tree, and <prefix>_filters, each filter with its
# audience, and <prefix>_declared, the tests.
function(read_declared build prefix)
    file(STRINGS "${build}/tests/audiences.txt" declared)
    set(patterns "")
    set(filters "")
    set(tests "")
    foreach(row IN LISTS declared)
        string(REPLACE "\t" ";" fields "${row}")
        list(GET fields 0 kind)
        list(GET fields 1 name)
        list(GET fields 2 audience)
        if(kind STREQUAL "test")
            set(audience_of_${name} ${audience} PARENT_SCOPE)
            list(APPEND tests ${name})
        elseif(kind STREQUAL "cases")
            list(APPEND filters "${name}=${audience}")
            if(audience STREQUAL "tree")
                # A GoogleTest filter's patterns, made regular expressions.
                string(REPLACE ":" ";" filter_patterns "${name}")
                foreach(pattern IN LISTS filter_patterns)
                    string(REPLACE "." "[.]" pattern "${pattern}")
                    string(REPLACE "*" ".*" pattern "${pattern}")
                    string(REPLACE "?" "." pattern "${pattern}")
                    list(APPEND patterns "^${pattern}$")
                endforeach()
            endif()
        endif()
    endforeach()
    set(${prefix}_patterns "${patterns}" PARENT_SCOPE)
    set(${prefix}_filters "${filters}" PARENT_SCOPE)
    set(${prefix}_declared "${tests}" PARENT_SCOPE)
endfunction()

# Adds to failures a line for each name in the list <want> that the list
# <have> lacks, <missing> with the name for the <>, and for each name in
# <have> that <want> lacks, <extra> so.
function(both_ways want have missing extra)
    foreach(name IN LISTS ${want})
        if(NOT name IN_LIST ${have})
            string(REPLACE "<>" "${name}" line "${missing}")
            string(APPEND failures "${line}\n")
        endif()
    endforeach()
    foreach(name IN LISTS ${have})
        if(NOT name IN_LIST ${want})
            string(REPLACE "<>" "${name}" line "${extra}")
            string(APPEND failures "${line}\n")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The words between two texts of README, in backticks, as a list.
function(backticked text out)
    string(REGEX MATCHALL "`[^`]+`" words "${text}")
    list(TRANSFORM words REPLACE "`" "")
    set(${out} "${words}" PARENT_SCOPE)
endfunction()

if(DEFINED TREE)
    # The option as each build's cache has it.
    foreach(build IN ITEMS PLAIN TREE)
        file(STRINGS "${${build}}/CMakeCache.txt" value REGEX "^FORMAT_DEMO_TREE_CHECKS:")
        string(REGEX REPLACE "^[^=]*=" "" value "${value}")
        set(expected OFF)
        if(build STREQUAL "TREE")
            set(expected ON)
        endif()
        if(NOT value STREQUAL expected)
            string(APPEND failures "${${build}} has FORMAT_DEMO_TREE_CHECKS '${value}', not "
                "${expected}\n")
        endif()
    endforeach()

    # What TREE declares, and registers.
    read_declared("${TREE}" tree)
    registered_in("${CTEST}" "${TREE}" "" tree_json tree_tests tree_cases)
    registered_in("${CTEST}" "${PLAIN}" "" plain_json plain_tests plain_cases)
    if(NOT tree_cases)
        string(APPEND failures "${TREE} registers no GoogleTest case to hold ${PLAIN}'s to\n")
    endif()

    set(expected "")
    foreach(test IN LISTS tree_tests)
        if(NOT DEFINED audience_of_${test})
            string(APPEND failures "${TREE} registers ${test}, which no registration declares\n")
        elseif(NOT audience_of_${test} STREQUAL "tree")
            list(APPEND expected ${test})
        endif()
    endforeach()
    foreach(case IN LISTS tree_cases)
        set(for_tree OFF)
        foreach(pattern IN LISTS tree_patterns)
            if(case MATCHES "${pattern}")
                set(for_tree ON)
            endif()
        endforeach()
        if(NOT for_tree)
            list(APPEND expected ${case})
        endif()
    endforeach()
    set(plain ${plain_tests} ${plain_cases})
    foreach(test IN LISTS expected)
        if(NOT test IN_LIST plain)
            string(APPEND failures "${test} is declared for the program or its build, but "
                "${PLAIN} does not register it\n")
        endif()
    endforeach()
    foreach(test IN LISTS plain)
        if(NOT test IN_LIST expected)
            set(why "which ${TREE} does not register")
            if(DEFINED audience_of_${test})
                set(why "which is declared for the ${audience_of_${test}}")
            elseif(test IN_LIST tree_cases)
                set(why "a case of the tree's patterns")
            endif()
            string(APPEND failures "${PLAIN} registers ${test}, ${why}\n")
        endif()
    endforeach()

    # The presets: the README's one sentence names those that turn the option
    # on and those that leave it off, and every preset shown to a user is in
    # one of them, as it resolves through what it inherits.
    file(READ "${README}" readme)
    string(REGEX REPLACE "[ \n]+" " " readme "${readme}")
    if(NOT readme MATCHES "`FORMAT_DEMO_TREE_CHECKS` is on in the presets ([^;]*), and off in ([^;]*);")
        string(APPEND failures "${README}: no sentence '`FORMAT_DEMO_TREE_CHECKS` is on in the "
            "presets ..., and off in ...;'\n")
        set(said_on "")
        set(said_off "")
    else()
        set(off_text "${CMAKE_MATCH_2}")
        string(REGEX MATCHALL "`[^`]+`" said_on "${CMAKE_MATCH_1}")
        string(REGEX MATCHALL "`[^`]+`" said_off "${off_text}")
        list(TRANSFORM said_on REPLACE "`" "")
        list(TRANSFORM said_off REPLACE "`" "")
    endif()
    file(READ "${PRESETS}" presets)
    # The value a preset gives the option: its own, or the first its parents
    # give, in the order it names them.
    function(tree_checks_of preset out)
        string(JSON count LENGTH "${presets}" configurePresets)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON name GET "${presets}" configurePresets ${index} name)
            if(NOT name STREQUAL preset)
                continue()
            endif()
            string(JSON value ERROR_VARIABLE none GET "${presets}" configurePresets ${index}
                cacheVariables FORMAT_DEMO_TREE_CHECKS)
            if(NOT none)
                set(${out} "${value}" PARENT_SCOPE)
                return()
            endif()
            string(JSON parents ERROR_VARIABLE none GET "${presets}" configurePresets ${index}
                inherits)
            if(parents MATCHES "^\\[")
                string(JSON parent_count LENGTH "${parents}")
                math(EXPR parent_last "${parent_count} - 1")
                set(names "")
                foreach(at RANGE ${parent_last})
                    string(JSON parent GET "${parents}" ${at})
                    list(APPEND names "${parent}")
                endforeach()
                set(parents "${names}")
            elseif(none)
                set(parents "")
            endif()
            foreach(parent IN LISTS parents)
                tree_checks_of("${parent}" value)
                if(NOT value STREQUAL "")
                    set(${out} "${value}" PARENT_SCOPE)
                    return()
                endif()
            endforeach()
        endforeach()
        set(${out} "" PARENT_SCOPE)
    endfunction()
    string(JSON count LENGTH "${presets}" configurePresets)
    math(EXPR last "${count} - 1")
    set(shown "")
    foreach(index RANGE ${last})
        string(JSON name GET "${presets}" configurePresets ${index} name)
        string(JSON hidden ERROR_VARIABLE none GET "${presets}" configurePresets ${index} hidden)
        if(hidden STREQUAL "ON")
            continue()
        endif()
        list(APPEND shown ${name})
        tree_checks_of(${name} value)
        if(value STREQUAL "ON")
            set(value on)
        else()
            set(value off)
        endif()
        if(NOT name IN_LIST said_${value})
            string(APPEND failures "the preset ${name} has FORMAT_DEMO_TREE_CHECKS ${value}, which "
                "${README} does not say\n")
        endif()
    endforeach()
    foreach(name IN LISTS said_on said_off)
        if(NOT name IN_LIST shown)
            string(APPEND failures "${README} names a preset ${name}, which ${PRESETS} does not "
                "show\n")
        endif()
    endforeach()

    # A tests-only build leaves out what TREE declares for the build: README
    # names each, and no other.
    set(said_build "")
    if(readme MATCHES "the tests that judge the program's own build: ([^.]*)[.]")
        backticked("${CMAKE_MATCH_1}" said_build)
    else()
        string(APPEND failures "${README}: no sentence naming 'the tests that judge the "
            "program's own build: ...'\n")
    endif()
    set(declared_build "")
    foreach(test IN LISTS tree_declared)
        if(audience_of_${test} STREQUAL "build")
            list(APPEND declared_build ${test})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES declared_build)
    both_ways(declared_build said_build "<> is declared for the build, but ${README} does not \
name it among the tests a tests-only build leaves out" "${README} names <> among the tests a \
tests-only build leaves out, which ${TREE} does not declare for the build")
    # And the suite's filters: every case the program's, but those of the
    # filter README names, the tree's.
    set(said_filters "")
    set(sentence "The GoogleTest suite's cases serve the program, but those the filter "
        "`([^`]*)` takes, which serve the tree[.]")
    string(JOIN "" sentence ${sentence})
    if(readme MATCHES "${sentence}")
        set(said_filters "*=program" "${CMAKE_MATCH_1}=tree")
    else()
        string(APPEND failures "${README}: no sentence 'The GoogleTest suite's cases serve the "
            "program, but those the filter `...` takes, which serve the tree.'\n")
    endif()
    both_ways(tree_filters said_filters "${TREE} declares the suite's cases <>, which ${README} \
does not say" "${README} says the suite's cases <>, which ${TREE} does not declare")

    list(LENGTH expected count)
    list(LENGTH shown preset_count)
    list(LENGTH declared_build build_count)
    string(APPEND held "${PLAIN} registers the ${count} tests and cases ${TREE} declares for the "
        "program and its build; ${README} names the ${build_count} tests declared for the build, "
        "and the suite's filters; the ${preset_count} presets have FORMAT_DEMO_TREE_CHECKS as it "
        "says; ")
endif()

if(DEFINED INSTALLED)
    # What PLAIN declares for its build is what a tests-only build leaves
    # out; every other test and case it registers, INSTALLED registers too.
    read_declared("${PLAIN}" plain)
    registered_in("${CTEST}" "${PLAIN}" "" plain_json plain_tests plain_cases)
    registered_in("${CTEST}" "${INSTALLED}" "" installed_json installed_tests installed_cases)
    if(NOT installed_cases)
        string(APPEND failures "${INSTALLED} registers no GoogleTest case\n")
    endif()
    set(expected "")
    foreach(test IN LISTS plain_tests plain_cases)
        if(NOT audience_of_${test} STREQUAL "build")
            list(APPEND expected ${test})
        endif()
    endforeach()
    set(installed ${installed_tests} ${installed_cases})
    both_ways(expected installed "${PLAIN} registers <>, which is not declared for the build, \
but ${INSTALLED} does not register it" "${INSTALLED} registers <>, which ${PLAIN} does not \
register, or declares for the build")
    list(LENGTH installed count)
    string(APPEND held "${INSTALLED} registers the ${count} tests and cases of ${PLAIN} not "
        "declared for the build; ")
endif()

if(DEFINED PRESET_BUILDS)
    # "`a` and `b` run `test`", in CONTRIBUTING's words, wrapped anyhow.
    file(READ "${CONTRIBUTING}" contributing)
    string(REGEX REPLACE "[ \n]+" " " contributing "${contributing}")
    string(REGEX MATCHALL "((`[a-z0-9-]+`(, | and ))*`[a-z0-9-]+`) run `[a-z0-9-]+`" claims
        "${contributing}")
    if(NOT claims)
        string(APPEND failures "${CONTRIBUTING} says of no test which presets run it\n")
    endif()
    set(claimed 0)
    foreach(claim IN LISTS claims)
        backticked("${claim}" words)
        list(POP_BACK words test)
        foreach(preset IN LISTS words)
            set(build "")
            string(REPLACE "," ";" pairs "${PRESET_BUILDS}")
            foreach(pair IN LISTS pairs)
                if(pair MATCHES "^${preset}=(.*)$")
                    set(build "${CMAKE_MATCH_1}")
                endif()
            endforeach()
            if(NOT build)
                string(APPEND failures "${CONTRIBUTING} says ${preset} runs ${test}, but no build "
                    "of ${preset} was given to show it\n")
                continue()
            endif()
            registered_in("${CTEST}" "${build}" "" json tests cases)
            if(NOT test IN_LIST tests)
                string(APPEND failures "${CONTRIBUTING} says ${preset} runs ${test}, which "
                    "${build} does not register\n")
            endif()
            math(EXPR claimed "${claimed} + 1")
        endforeach()
    endforeach()
    string(APPEND held "the presets register the ${claimed} tests ${CONTRIBUTING} says they run; ")
endif()

if(failures)
    check_failed("${failures}")
endif()
if(NOT held)
    message(FATAL_ERROR "check_audiences.cmake: give TREE, INSTALLED or PRESET_BUILDS")
endif()
string(REGEX REPLACE "; $" "" held "${held}")
check_held("${held}")
