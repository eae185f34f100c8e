# SPDX-License-Identifier: MIT
# The suite that watches the program over time speaks POSIX and reads Linux's
# /proc, so it runs natively on Linux. A cross build for Linux compiles it,
# as a native build on that architecture would, but does not run it: its
# harness needs the target's own kernel, which an emulator does not give.
set(suite_tests suite-with-sigchld-ignored suite-with-sigchld-ignored-rejects-a-harness-that-keeps-it
    suite-with-sigchld-ignored-rejects-a-launcher-that-ignores-nothing
    suite-with-sigchld-ignored-rejects-a-run-of-no-cases
    suite-with-sigchld-ignored-lists-a-case-failing-both-ways ignoring-sigchld-probe
    ignoring-sigchld-probe-rejects-a-run-under-it
    harness-without-proc harness-without-terminal harness-without-proc-rejects-a-suite-that-sees
    harness-without-terminal-rejects-tests-that-run harness-guard-descriptor-needed
    harness-guard-queue-needed harness-guard-reads-needed skips-fail-in-the-suite
    fails-once-on-purpose contention-fails-on-a-failing-repeat)

# Whether the suite is built, or why not, and whether it runs.
set(suite_left_out "")
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    if(FORMAT_DEMO_GTEST_SUITE STREQUAL "ON")
        message(FATAL_ERROR "FORMAT_DEMO_GTEST_SUITE is ON, but the suite is for Linux only")
    endif()
    set(suite_left_out "the GoogleTest suite is for Linux only")
elseif(NOT FORMAT_DEMO_GTEST_SUITE MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "FORMAT_DEMO_GTEST_SUITE is AUTO, ON or OFF, not '${FORMAT_DEMO_GTEST_SUITE}'")
elseif(FORMAT_DEMO_GTEST_SUITE STREQUAL "OFF")
    message(STATUS "format-demo: the GoogleTest suite is left out (FORMAT_DEMO_GTEST_SUITE=OFF)")
    set(suite_left_out "FORMAT_DEMO_GTEST_SUITE is OFF")
else()
    if(FORMAT_DEMO_GTEST_SOURCE)
        # Built here with this build's compiler, for a target that has no
        # GoogleTest package of its own on this machine.
        set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
        set(BUILD_GMOCK OFF)
        set(INSTALL_GTEST OFF)
        add_subdirectory(${FORMAT_DEMO_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
        set(GTest_FOUND ON)
    else()
        find_package(GTest 1.10 QUIET)
    endif()
    if(NOT GTest_FOUND)
        if(FORMAT_DEMO_GTEST_SUITE STREQUAL "ON")
            format_demo_needs(/usr/include/gtest/gtest.h
                "FORMAT_DEMO_GTEST_SUITE is ON, but GoogleTest 1.10 or newer was not found")
        endif()
        format_demo_package(/usr/include/gtest/gtest.h package)
        message(STATUS "format-demo: GoogleTest not found, so only the tests that need CMake "
            "alone are built; the suite that watches the program over time is left out "
            "(Debian: apt-get install ${package}, then configure again)")
        set(suite_left_out "GoogleTest not found")
    endif()
endif()
set(suite_runs OFF)
if(suite_left_out)
    left_out("${suite_left_out}" ${suite_tests})
elseif(CMAKE_CROSSCOMPILING)
    message(STATUS "format-demo: the GoogleTest suite is compiled for ${CMAKE_SYSTEM_PROCESSOR}, "
        "not run: its harness needs the target's own kernel")
    left_out("a cross build compiles the GoogleTest suite, not runs it" ${suite_tests})
else()
    message(STATUS "format-demo: the GoogleTest suite is in, and runs")
    set(suite_runs ON)
endif()

# The suite, its fault fixtures and the stand-in program, built wherever
# it is in.
if(NOT suite_left_out)
    include(GoogleTest)
    enable_c()

    # The tests run the program as its own process, as a user would: the one
    # program.txt names (../CMakeLists.txt).
    add_executable(format-demo-tests
        harness/channels.cpp
        harness/proc_watch.cpp
        harness/spawn.cpp
        harness/terminal.cpp
        suite/harness_guard_test.cpp
        suite/main.cpp
        suite/output_test.cpp
        suite/signal_test.cpp
        suite/skip_test.cpp
        suite/wait_test.cpp
        suite/write_error_test.cpp)
    # The cases include the harness as harness/.
    target_include_directories(format-demo-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_features(format-demo-tests PRIVATE cxx_std_17)
    set_target_properties(format-demo-tests PROPERTIES CXX_EXTENSIONS OFF
        POSITION_INDEPENDENT_CODE ${test_pie})
    # The paths the cases need, in a header made here (suite_paths.hpp), as
    # raw string literals: any folder name goes in whole, where a definition
    # on the command line, or a CMake list, would split at a bracket or end
    # at a '#'.
    # Macros, as the definitions on the command line were: the sources join
    # them to other literals.
    string(CONCAT header "// Made by tests/suite/tests.cmake.\n#pragma once\n"
        "// NOLINTBEGIN(cppcoreguidelines-macro-usage)\n")
    function(define_path macro value)
        string(APPEND header
            "#define ${macro} R\"format-demo-path(${value})format-demo-path\"\n")
        set(header "${header}" PARENT_SCOPE)
    endfunction()
    define_path(FORMAT_DEMO_PROGRAM_FILE "${CMAKE_CURRENT_BINARY_DIR}/program${per_config}.txt")
    define_path(FORMAT_DEMO_EXPECTED_OUTPUT "${expected_output}")
    define_path(FORMAT_DEMO_EXPECTED_REPORTS "${expected_reports}")
    define_path(FORMAT_DEMO_FAIL_WRITES "$<TARGET_FILE:fail-writes>")
    define_path(FORMAT_DEMO_MISLEADING_READER "$<TARGET_FILE:misleading-reader>")
    define_path(FORMAT_DEMO_PRELOAD_PROBLEM_FILE
        "${CMAKE_CURRENT_BINARY_DIR}/preload${per_config}.txt")
    define_path(FORMAT_DEMO_READ_KEEPS_DIGITS_FILE
        "${CMAKE_CURRENT_BINARY_DIR}/read-keeps-digits${per_config}.txt")
    if(NOT preload_problem)
        # Runs the program under a memory limit; where it is missing, those
        # tests skip.
        find_program(FORMAT_DEMO_PRLIMIT prlimit)
        define_path(FORMAT_DEMO_PRLIMIT "$<$<BOOL:${FORMAT_DEMO_PRLIMIT}>:${FORMAT_DEMO_PRLIMIT}>")
        define_path(FORMAT_DEMO_LINE_BUFFERED_STDOUT "$<TARGET_FILE:line-buffered-stdout>")
        define_path(FORMAT_DEMO_FAILING_MALLOC "$<TARGET_FILE:failing-malloc>")
    endif()
    string(APPEND header "// NOLINTEND(cppcoreguidelines-macro-usage)\n")
    set(paths_folder ${CMAKE_CURRENT_BINARY_DIR}/suite-paths${per_config})
    file(GENERATE OUTPUT ${paths_folder}/suite_paths.hpp CONTENT "${header}")
    target_include_directories(format-demo-tests PRIVATE ${paths_folder})
    target_compile_definitions(format-demo-tests PRIVATE
        $<$<BOOL:${FORMAT_DEMO_SANITIZE}>:FORMAT_DEMO_SANITIZED>)
    target_link_libraries(format-demo-tests PRIVATE
        GTest::gtest format_demo_warnings format_demo_sanitizers)
    if(NOT FORMAT_DEMO_TESTS_ONLY)
        add_dependencies(format-demo-tests format-demo)
    endif()

    # Runs the program with its writes to standard output failing after the
    # first few, as a terminal whose other side went away does.
    test_program(fail-writes fixtures/fail_writes.cpp)
    add_dependencies(format-demo-tests fail-writes)

    # Stands in for the program to make the states the harness's guards are for.
    find_package(Threads REQUIRED)
    test_program(misleading-reader fixtures/misleading_reader.c)
    target_compile_definitions(misleading-reader PRIVATE _POSIX_C_SOURCE=200809L)
    target_link_libraries(misleading-reader PRIVATE Threads::Threads)
    add_dependencies(format-demo-tests misleading-reader)

    if(NOT preload_problem)
        add_dependencies(format-demo-tests ${preload_fixtures})
        target_sources(format-demo-tests PRIVATE suite/line_buffered_test.cpp suite/memory_test.cpp)
    endif()

    # cppcheck does not see the case members that GoogleTest reads through
    # GetParam(), and would call them unused; and from 2.22 it asks an
    # initializer of each member of those cases, aggregates that each case's
    # braces initialize whole.
    format_demo_analyse(format-demo-tests --library=googletest --suppress=unusedStructMember
        --suppress=uninitMemberVarNoCtor)
endif()

# The suite's cases, as ctest finds them in its listing: those that match
# the GoogleTest filter `patterns` serve `patterns_audience`, and the others
# `audience`.
function(add_suite_cases audience patterns_audience patterns)
    set_property(GLOBAL APPEND PROPERTY format_demo_audiences
        "cases\t${patterns}\t${patterns_audience}" "cases\t*\t${audience}")
    serves(${audience} others_not_here)
    serves(${patterns_audience} patterns_not_here)
    # Said as register_for() says a test left out.
    if(others_not_here)
        message(STATUS "format-demo: left out, the suite's cases but ${patterns}, which serve "
            "the ${audience}: ${others_not_here}")
    endif()
    if(patterns_not_here)
        message(STATUS "format-demo: left out, the suite's cases ${patterns}, which serve the "
            "${patterns_audience}: ${patterns_not_here}")
    endif()
    # A filter always, which wins over the runner's GTEST_FILTER: without
    # one, the discovery would list only the cases that variable takes.
    set(filter TEST_FILTER "*")
    if(others_not_here AND patterns_not_here)
        return()
    elseif(others_not_here)
        set(filter TEST_FILTER "${patterns}")
    elseif(patterns_not_here)
        set(filter TEST_FILTER "-${patterns}")
    endif()
    gtest_discover_tests(format-demo-tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES ${filter}
        PROPERTIES TIMEOUT ${timeout} LABELS timing ${cases_skips_fail})
endfunction()

if(suite_runs)
    # Cases name themselves, and print their fields when they fail. Each runs the
    # program as a process of its own and judges it by what it sees of it over
    # time, nearly all through /proc: labelled `timing`, for the run under
    # contention (suite/contention.sh) to repeat.
    # The cases that judge the harness against its stand-in, and the skip
    # shown to fail, serve the tree; the others the program.
    add_suite_cases(program tree "Harness*:Skips.*")
endif()

# The harness's own guards and conditions, and the runs of the suite that
# show a skip and a failing repeat fail: the tree's.
if(suite_runs)

    # The suite started with SIGCHLD ignored, as a launcher may leave it: the
    # harness sets the actions it depends on itself. The launcher is shown to
    # ignore it by its probe, which fails under it and passes without. Only
    # the tree's tests run it, so only a build that registers them builds it.
    serves(tree tree_not_here)
    if(NOT tree_not_here)
        test_program(ignoring-sigchld fixtures/ignoring_sigchld.c)
        target_compile_definitions(ignoring-sigchld PRIVATE _POSIX_C_SOURCE=200809L)
    endif()
    add_command_test(ignoring-sigchld-probe tree ignoring-sigchld --probe)
    add_control(ignoring-sigchld-probe-rejects-a-run-under-it tree
        "no child to wait for: SIGCHLD is ignored"
        $<TARGET_FILE:ignoring-sigchld> $<TARGET_FILE:ignoring-sigchld> --probe)
    test_properties(ignoring-sigchld-probe ignoring-sigchld-probe-rejects-a-run-under-it
        PROPERTIES TIMEOUT 10)

    # Where /proc cannot be read, one test fails and says why and the others
    # that watch the program skip; where no pseudo-terminal can be opened, those
    # on a terminal skip: shown here by pointing the harness elsewhere. Each
    # judges only what its condition changes (check_suite_under.cmake).
    set(suite_named "set(TESTS [==[$<TARGET_FILE:format-demo-tests>]==])"
        "set(BASH [==[${FORMAT_DEMO_BASH}]==])")
    set(without_proc ${suite_named} "set(WITHOUT proc)")
    set(without_terminal ${suite_named} "set(WITHOUT terminal)")
    set(without_sigchld ${suite_named} "set(WITHOUT sigchld)"
        "set(PROBE [==[$<TARGET_FILE:ignoring-sigchld>]==])")
    set(ignoring "set(LAUNCHER [==[$<TARGET_FILE:ignoring-sigchld>]==])")
    function(add_without_test name audience without)
        add_script_test(${name} ${audience} check_suite_under.cmake ${without_${without}} ${ARGN})
        # Started first in a parallel run, as the controls below: each runs
        # the suite, or a part of it.
        test_properties(${name} PROPERTIES TIMEOUT 300 LABELS timing COST 1000)
    endfunction()
    add_without_test(suite-with-sigchld-ignored tree sigchld ${ignoring})
    if(FORMAT_DEMO_FAIL_ON_SKIP)
        test_properties(suite-with-sigchld-ignored PROPERTIES ${cases_skips_fail})
    endif()
    add_without_test(harness-without-proc tree proc)
    add_without_test(harness-without-terminal tree terminal)
    add_negative_control(harness-without-proc-rejects-a-suite-that-sees tree
        "Harness.SeesTheProgramWait passed with the wait unseen"
        check_suite_under.cmake ${without_proc} "set(MOVED_TO /proc)")
    add_negative_control(harness-without-terminal-rejects-tests-that-run tree "but did not skip"
        check_suite_under.cmake ${without_terminal} "set(MOVED_TO /dev/ptmx)")
    # With SIGCHLD ignored: the harness that does not set it back fails
    # cases only there, which the check names; a launcher that ignores
    # nothing is found out; and a case that fails both ways is only listed.
    set(some_cases "set(FILTER [==[Stdin/*]==])")
    add_negative_control(suite-with-sigchld-ignored-rejects-a-harness-that-keeps-it tree
        "failing only with SIGCHLD ignored: Stdin/" check_suite_under.cmake ${without_sigchld}
        ${ignoring} ${some_cases})
    test_properties(suite-with-sigchld-ignored-rejects-a-harness-that-keeps-it PROPERTIES
        ENVIRONMENT FORMAT_DEMO_TEST_UNGUARDED=sigchld)
    add_negative_control(suite-with-sigchld-ignored-rejects-a-launcher-that-ignores-nothing tree
        "did not start the suite with SIGCHLD ignored" check_suite_under.cmake ${without_sigchld}
        "set(LAUNCHER [==[${CMAKE_COMMAND};-E;env]==])" ${some_cases})
    # Every case it takes skipped: the condition judged nothing. A skip,
    # not a filter that takes no case, so that a count that takes a skipped
    # case for one that ran is found out; a skip whatever the run makes of
    # skips.
    add_negative_control(suite-with-sigchld-ignored-rejects-a-run-of-no-cases tree
        "no case ran with SIGCHLD ignored" check_suite_under.cmake ${without_sigchld} ${ignoring}
        "set(FILTER [==[Skips.*]==])")
    test_properties(suite-with-sigchld-ignored-rejects-a-run-of-no-cases PROPERTIES
        ENVIRONMENT FORMAT_DEMO_FORCE_SKIP=1
        ENVIRONMENT_MODIFICATION FORMAT_DEMO_TEST_SKIPS_FAIL=unset:)
    add_script_test(suite-with-sigchld-ignored-lists-a-case-failing-both-ways tree check_suite_under.cmake
        ${without_sigchld} ${ignoring} "set(FILTER [==[Skips.*]==])"
        "set(LISTED Skips.FailWhereSkipsAreFailures)")
    test_properties(suite-with-sigchld-ignored-lists-a-case-failing-both-ways PROPERTIES
        ENVIRONMENT "FORMAT_DEMO_FORCE_SKIP=1;FORMAT_DEMO_TEST_SKIPS_FAIL=1")
    test_properties(harness-without-proc-rejects-a-suite-that-sees
        harness-without-terminal-rejects-tests-that-run
        suite-with-sigchld-ignored-rejects-a-harness-that-keeps-it
        suite-with-sigchld-ignored-rejects-a-launcher-that-ignores-nothing
        suite-with-sigchld-ignored-rejects-a-run-of-no-cases
        suite-with-sigchld-ignored-lists-a-case-failing-both-ways PROPERTIES TIMEOUT 300
        LABELS "negative-control;timing" COST 1000)

    # Each guard switched off, its case must fail saying so.
    function(add_unguarded_test name audience guard case)
        add_control(${name} ${audience} "the harness saw a wait before there was one"
            ${CMAKE_COMMAND} -E env FORMAT_DEMO_TEST_UNGUARDED=${guard} $<TARGET_FILE:format-demo-tests>
            --gtest_filter=Harness/Guard.SeesAWaitOnlyWhereThereIsOne/${case})
        test_properties(${name} PROPERTIES LABELS "negative-control;timing")
    endfunction()
    add_unguarded_test(harness-guard-descriptor-needed tree descriptor OnlyAReadOfStandardInput)
    add_unguarded_test(harness-guard-queue-needed tree queue OnlyWithTheInputQueueEmpty)
    add_unguarded_test(harness-guard-reads-needed tree reads OnlyOnceTheProgramsOwnReadFinished)

    # The run under contention fails on a repeat that fails, once. Its
    # stand-in is labelled for it, and passes where nothing asks it to fail.
    add_script_test(fails-once-on-purpose tree check_fails_once.cmake)
    test_properties(fails-once-on-purpose PROPERTIES LABELS timing)
    if(multi_config)
        left_out("contention.sh runs a single-configuration build"
            contention-fails-on-a-failing-repeat)
    else()
        # The mark of the failure given, in a folder of this run's own.
        add_control(contention-fails-on-a-failing-repeat tree
            "failing once, as FORMAT_DEMO_FAIL_ONCE asks"
            ${FORMAT_DEMO_BASH} -c [[
                work=$(mktemp -d)
                FORMAT_DEMO_FAIL_ONCE="$work/failed-once" "$1" "$2" 1 3 "$3"
                status=$?
                rm -rf "$work"
                exit "$status"]]
            contention ${CMAKE_CURRENT_SOURCE_DIR}/suite/contention.sh ${PROJECT_BINARY_DIR}
            "^fails-once-on-purpose$")
        test_properties(contention-fails-on-a-failing-repeat PROPERTIES TIMEOUT 120)
    endif()

    # A skip forced on purpose fails where skips are failures (see
    # checks/tests.cmake for the check's own).
    if(FORMAT_DEMO_FAIL_ON_SKIP)
        add_control(skips-fail-in-the-suite tree "Skips.FailWhereSkipsAreFailures [.]+[*]+Failed"
            ${forced_ctest} -R "^Skips[.]FailWhereSkipsAreFailures$")
        test_properties(skips-fail-in-the-suite PROPERTIES LABELS "negative-control;timing")
    else()
        left_out("FORMAT_DEMO_FAIL_ON_SKIP is off" skips-fail-in-the-suite)
    endif()
endif()
