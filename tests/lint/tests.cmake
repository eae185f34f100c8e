# SPDX-License-Identifier: MIT
# The analysers' tests: the formatting of every C and C++ source, shellcheck
# on every shell script, and CI's script failing with a failing step.

# The negative controls of ci-steps-fail-with-their-commands.
set(ci_step_controls
    ci-steps-fail-with-their-commands-rejects-a-later-call-swallowed
    ci-steps-fail-with-their-commands-rejects-errexit-off
    ci-steps-fail-with-their-commands-rejects-a-step-undeclared
    ci-steps-fail-with-their-commands-rejects-a-failure-swallowed
    ci-steps-fail-with-their-commands-rejects-a-run-of-no-tests
    ci-steps-fail-with-their-commands-rejects-the-contention-run-swallowed
    ci-steps-fail-with-their-commands-rejects-a-step-failing-alone
    ci-steps-fail-with-their-commands-rejects-a-command-in-the-background
    ci-steps-fail-with-their-commands-rejects-a-command-not-stood-in)

if(FORMAT_DEMO_STATIC_ANALYSIS)
    file(GLOB_RECURSE cxx_files CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/*.hpp
        ${PROJECT_SOURCE_DIR}/tests/*.c
        ${PROJECT_SOURCE_DIR}/bench/*.c
        ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    add_command_test(clang-format tree
        ${FORMAT_DEMO_CLANG_FORMAT_EXE} --dry-run --Werror ${cxx_files})
    # Shown to find a file no style formats so.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/unformatted.cpp "int  main( ){return 0;}\n")
    add_control(clang-format-rejects-a-file-unformatted tree "code should be clang-formatted"
        ${FORMAT_DEMO_CLANG_FORMAT_EXE} --dry-run --Werror ${CMAKE_CURRENT_BINARY_DIR}/unformatted.cpp)
    # What the test checks, applied: cmake --build --preset lint --target format
    add_custom_target(format
        COMMAND ${FORMAT_DEMO_CLANG_FORMAT_EXE} -i ${cxx_files}
        COMMENT "Formatting the C and C++ sources as .clang-format says"
        VERBATIM)

    # Every shell script: those named .sh, and those that start with a
    # shebang naming a shell. From the top of the tree, where the scripts
    # source each other from.
    file(GLOB_RECURSE candidates CONFIGURE_DEPENDS LIST_DIRECTORIES false
        ${PROJECT_SOURCE_DIR}/.ci/* ${PROJECT_SOURCE_DIR}/bench/*
        ${PROJECT_SOURCE_DIR}/tests/*)
    set(shell_scripts "")
    foreach(candidate IN LISTS candidates)
        file(STRINGS ${candidate} first LIMIT_COUNT 1)
        if(candidate MATCHES "\\.sh$" OR first MATCHES "^#!.*[/ ](ba)?sh$")
            list(APPEND shell_scripts ${candidate})
        endif()
    endforeach()
    add_command_test(shellcheck tree ${FORMAT_DEMO_SHELLCHECK_EXE} -x ${shell_scripts})
    test_properties(shellcheck PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    # Shown to find a word left unquoted.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/unquoted.sh "#!/bin/sh\necho $1\n")
    add_control(shellcheck-rejects-a-word-unquoted tree "SC2086"
        ${FORMAT_DEMO_SHELLCHECK_EXE} ${CMAKE_CURRENT_BINARY_DIR}/unquoted.sh)

    # CI's script stops at a step that fails, and fails.
    add_control(ci-run-fails-with-its-step tree "== .ci/run: fails-on-purpose failed after"
        ${FORMAT_DEMO_BASH} ${PROJECT_SOURCE_DIR}/.ci/run fails-on-purpose)
    test_properties(ci-run-fails-with-its-step PROPERTIES
        FAIL_REGULAR_EXPRESSION "went on after a failed command|fails-on-purpose passed")

    # CI takes a build's skips as failures only where its cache has the
    # option on.
    set(skips_fail ${FORMAT_DEMO_BASH} -c [[source .ci/functions.sh && skips_fail "$1"]] skips-fail)
    foreach(value ON OFF)
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/skips-fail-${value}/CMakeCache.txt
            "FORMAT_DEMO_FAIL_ON_SKIP:BOOL=${value}\n")
    endforeach()
    add_command_test(ci-skips-fail-takes-on tree ${skips_fail}
        ${CMAKE_CURRENT_BINARY_DIR}/skips-fail-ON)
    add_control(ci-skips-fail-takes-on-rejects-off tree "skips-fail-OFF has FORMAT_DEMO_FAIL_ON_SKIP off"
        ${skips_fail} ${CMAKE_CURRENT_BINARY_DIR}/skips-fail-OFF)
    test_properties(ci-skips-fail-takes-on ci-skips-fail-takes-on-rejects-off PROPERTIES
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})

    # And every step with a failing command, wherever it stands.
    set(ci_steps
        "set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])"
        "set(BASH [==[${FORMAT_DEMO_BASH}]==])")
    add_script_test(ci-steps-fail-with-their-commands tree check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")")
    add_negative_control(ci-steps-fail-with-their-commands-rejects-errexit-off tree
        "passed with its call [0-9]+ failing" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[set -euo pipefail]==] [==[set -uo pipefail]==])")
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-step-undeclared tree
        "is declared as no step" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[step bench \"]==] [==[: bench \"]==])")
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-failure-swallowed tree
        "a failure swallowed" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[    cmake --workflow --preset i386]==] [==[    cmake --workflow --preset i386 || true]==])")
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-run-of-no-tests tree
        "a ctest run that passes with no tests" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE tests/suite/contention.sh [==[ -j 12 --output-on-failure --no-tests=error]==] [==[ -j 12 --output-on-failure]==])")
    # A command other than cmake's or ctest's, its failure swallowed.
    add_negative_control(ci-steps-fail-with-their-commands-rejects-the-contention-run-swallowed
        tree "contention passed with its call [0-9]+ failing: tests/suite/contention.sh"
        check_ci_steps.cmake ${ci_steps} "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[contention.sh build/gcc 300 10]==] [==[contention.sh build/gcc 300 10 || echo contention failed]==])")
    # A step that fails with no command failing, which the runs with one
    # failing would take for its failure.
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-step-failing-alone tree
        "bench failed \\(1\\) with no call failing" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[    ROUNDS=30 cmake --workflow --preset bench]==] [==[    false
    ROUNDS=30 cmake --workflow --preset bench]==])")
    # A later call's failure, swallowed where no text shows it.
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-later-call-swallowed tree
        "multi-config passed with its call [0-9]+ failing: ctest" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[        ctest --test-dir \"$build\" -C]==] [==[        ! ctest --test-dir \"$build\" -C]==])")
    # A step's command in the background, and a command that is neither a
    # stand-in nor a shell utility the check names, which the step finds
    # nowhere.
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-command-in-the-background
        tree "a command in the background: tests/suite/contention.sh" check_ci_steps.cmake
        ${ci_steps} "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[contention.sh build/gcc 300 10]==] [==[contention.sh build/gcc 300 10 &]==])")
    add_negative_control(ci-steps-fail-with-their-commands-rejects-a-command-not-stood-in tree
        "packages failed \\(127\\) with no call failing" check_ci_steps.cmake ${ci_steps}
        "set(WORK \"\${TEST_WORK}/ci-steps\")"
        "doctor_tree(SOURCE .ci/run [==[step_packages() {]==] [==[step_packages() {
    xargs --version]==])")
    # Each runs every step of CI's scripts a few hundred times: run after a
    # change to .ci/, by the test preset ci-scripts, not in every lint run.
    test_properties(ci-steps-fail-with-their-commands PROPERTIES LABELS ci-scripts)
    test_properties(${ci_step_controls} PROPERTIES LABELS "negative-control;ci-scripts")
    test_properties(ci-steps-fail-with-their-commands ${ci_step_controls}
        PROPERTIES TIMEOUT ${long_timeout})
else()
    left_out("FORMAT_DEMO_STATIC_ANALYSIS is off" clang-format clang-format-rejects-a-file-unformatted shellcheck
        shellcheck-rejects-a-word-unquoted ci-run-fails-with-its-step
        ci-steps-fail-with-their-commands ${ci_step_controls} ci-skips-fail-takes-on
        ci-skips-fail-takes-on-rejects-off)
endif()
