# SPDX-License-Identifier: MIT
# The checks CMake runs, each a checker here run by a script made for it
# (add_script_test), with its negative controls (add_negative_control); see
# ../CMakeLists.txt.

if(wine)
    # Wine notes things of its own on standard error, most when it first
    # makes its prefix: that is made once, in the build folder, before the
    # program runs, and standard error is not judged.
    add_command_test(wine-prefix program ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
else()
    left_out("not a Windows build run under Wine" wine-prefix)
endif()
# A first start of Wine takes a while.
if(wine)
    test_properties(wine-prefix PROPERTIES FIXTURES_SETUP wine-prefix TIMEOUT 300)
endif()

read_reports(${expected_reports} report_keys)
set(no_space "${report_no-space}")
file(READ ${expected_output} output_text)
string(SUBSTRING "${output_text}" 0 12 output_start)

# A target that no emulator here runs is compiled, and its toolchain file
# says why.
set(output_tests output-bytes output-bytes-rejects-other-bytes)
set(write_error_tests write-error-bytes write-error-bytes-rejects-another-report
    write-error-bytes-rejects-another-status)
if(NOT runs)
    message(STATUS "format-demo: the program's bytes are not tested, as nothing here runs this "
        "target's programs: ${FORMAT_DEMO_NO_EMULATOR}")
    left_out("nothing here runs this target's programs" ${output_tests} ${write_error_tests})
else()
    set(output_expected
        "set(EXPECTED [==[${expected_output}]==])"
        "set(LINE_BREAK ${line_break})"
        "set(IGNORE_STDERR ${wine})")
    add_output_test(output-bytes program ${output_expected})
    if(wine)
        test_properties(output-bytes PROPERTIES FIXTURES_REQUIRED wine-prefix)
    endif()
    # Its words hold both sides, the program's bytes and the ones doctored.
    string(HEX "${output_start}" hex_start)
    add_output_control(output-bytes-rejects-other-bytes program
        "in hex: ${hex_start}.* expected, in hex: 58${hex_start}"
        ${output_expected} "doctor(EXPECTED [==[${output_start}]==] [==[X${output_start}]==])")
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(full_device "set(FULL_DEVICE_REPORT [==[${no_space}]==])")
        add_output_test(write-error-bytes program ${full_device})
        add_output_control(write-error-bytes-rejects-another-report program
            "standard error: \\[${no_space} \\] expected: \\[${no_space}X"
            "set(FULL_DEVICE_REPORT [==[${no_space}X]==])")
        add_output_control(write-error-bytes-rejects-another-status program "status: 1, expected 0"
            ${full_device} "set(EXPECTED_STATUS 0)")
    else()
        left_out("Windows has no /dev/full" ${write_error_tests})
    endif()
endif()

# The output does not change with the locale: under one with a decimal
# comma, and under one that does not exist.
find_program(FORMAT_DEMO_LOCALEDEF localedef)
if(NOT CMAKE_CROSSCOMPILING AND FORMAT_DEMO_LOCALEDEF)
    # The locale the program ran under, read in it where a library loads
    # into it.
    if(no_preload)
        set(probe "set(NO_LOCALE_PROBE [==[${no_preload}]==])")
    else()
        set(probe "set(LOCALE_PROBE [==[$<TARGET_FILE:locale-probe>]==])")
    endif()
    # The C library's locale sources, from Debian's locales.
    set(locale_sources /usr/share/i18n/locales)
    set(made_locale ${probe}
        "set(EXPECTED [==[${expected_output}]==])"
        "set(LOCALEDEF [==[${FORMAT_DEMO_LOCALEDEF}]==])"
        "set(LOCALE_SOURCES [==[${locale_sources}]==])")
    add_output_test(output-bytes-decimal-comma-locale program ${made_locale} "set(LOCALE de_DE.UTF-8)")
    # Said here too, as a plain ctest run shows no skip's reason.
    if(NOT EXISTS ${locale_sources}/de_DE)
        format_demo_package(${locale_sources}/de_DE package)
        message(STATUS "format-demo: output-bytes-decimal-comma-locale and its controls will "
            "skip: no ${locale_sources}/de_DE to make the locale from "
            "(Debian: apt-get install ${package})")
    endif()
    # A locale with a full stop would show nothing.
    add_output_control(output-bytes-decimal-comma-locale-rejects-a-full-stop program
        "en_US.UTF-8, made, has the decimal point '[.]', not a comma" ${made_locale}
        "set(LOCALE en_US.UTF-8)")
    test_properties(output-bytes-decimal-comma-locale
        output-bytes-decimal-comma-locale-rejects-a-full-stop PROPERTIES TIMEOUT ${long_timeout})
    set(unknown_locale ${probe} "set(EXPECTED [==[${expected_output}]==])")
    set(unknown_named "set(UNKNOWN_LOCALE xx_XX.UTF-8)")
    add_output_test(output-bytes-unknown-locale program ${unknown_locale} ${unknown_named})
    # A locale the C library has would show nothing.
    add_output_control(output-bytes-unknown-locale-rejects-a-known-one program
        "C.UTF-8 is a locale the C library has here" ${unknown_locale}
        "set(UNKNOWN_LOCALE C.UTF-8)")
    # The program run under another locale than the one the premise was
    # asked in, which only the probe sees.
    set(probe_controls output-bytes-decimal-comma-locale-rejects-a-run-under-another
        output-bytes-unknown-locale-rejects-a-run-under-another)
    if(no_preload)
        left_out("the locale the program ran under is not read: ${no_preload}" ${probe_controls})
    else()
        set(run_in_c "set(COMMAND [==[${CMAKE_COMMAND};-E;env;LC_ALL=C.UTF-8;${program}]==])")
        add_output_control(output-bytes-decimal-comma-locale-rejects-a-run-under-another program
            "the program ran in a locale with the decimal point '[.]', not de_DE.UTF-8's comma"
            ${made_locale} "set(LOCALE de_DE.UTF-8)" ${run_in_c})
        add_output_control(output-bytes-unknown-locale-rejects-a-run-under-another program
            "the program ran in a locale the C library has, not xx_XX.UTF-8" ${unknown_locale}
            ${unknown_named} ${run_in_c})
        test_properties(output-bytes-decimal-comma-locale-rejects-a-run-under-another PROPERTIES
            TIMEOUT ${long_timeout})
    endif()
else()
    set(locale_tests output-bytes-decimal-comma-locale
        output-bytes-decimal-comma-locale-rejects-a-full-stop output-bytes-unknown-locale
        output-bytes-unknown-locale-rejects-a-known-one
        output-bytes-decimal-comma-locale-rejects-a-run-under-another
        output-bytes-unknown-locale-rejects-a-run-under-another)
    if(CMAKE_CROSSCOMPILING)
        left_out("the locales are made and loaded natively" ${locale_tests})
    else()
        message(STATUS "format-demo: no localedef found; the output is not tested under another "
            "locale")
        left_out("no localedef" ${locale_tests})
    endif()
endif()

# The platform the program is built for, from its ELF header, against its
# row of expected/platforms.txt; and the link: static where it was asked for
# and the toolchain can, and otherwise a position-independent executable
# with an interpreter.
set(native_arch amd64) # the one row with no toolchain file of its own
set(debian_arch "${FORMAT_DEMO_DEBIAN_ARCH}")
if(NOT debian_arch AND NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64"
        AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(debian_arch ${native_arch})
endif()
set(platforms ${CMAKE_CURRENT_SOURCE_DIR}/expected/platforms.txt)
set(statuses_table ${CMAKE_CURRENT_SOURCE_DIR}/expected/statuses.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${platforms} ${statuses_table})
set(elf_tests platform platform-rejects-another-row platform-rejects-another-machine
    platform-rejects-what-is-not-elf link link-rejects-another-link link-rejects-a-library)
if(debian_arch AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(elf_read
        "set(PROGRAM [==[${program_file}]==])"
        "set(READELF [==[${CMAKE_READELF}]==])")
    set(platform ${elf_read}
        "set(PLATFORMS [==[${platforms}]==])"
        "set(ARCH ${debian_arch})")
    add_script_test(platform program check_platform.cmake ${platform})
    add_negative_control(platform-rejects-another-row program "lacks the row that"
        check_platform.cmake ${platform} "set(ARCH not-${debian_arch})")
    add_negative_control(platform-rejects-another-machine program "gives ${debian_arch} as"
        check_platform.cmake ${platform}
        "doctor(PLATFORMS [==[${debian_arch}	]==] [==[${debian_arch}	X]==])")
    add_negative_control(platform-rejects-what-is-not-elf program "output.txt is not an ELF file"
        check_platform.cmake ${platform}
        "set(PROGRAM [==[${CMAKE_CURRENT_SOURCE_DIR}/expected/output.txt]==])")
    if(NOT FORMAT_DEMO_TESTS_ONLY)
        set(linked "$<BOOL:$<TARGET_PROPERTY:format-demo,FORMAT_DEMO_LINKED_STATICALLY>>")
    endif()
    set(link ${elf_read} "set(STATIC_ASKED ${FORMAT_DEMO_STATIC})")
    add_script_test(link build check_platform.cmake ${link} "set(STATIC ${linked})")
    add_negative_control(link-rejects-another-link build "was to be (linked statically|a position)"
        check_platform.cmake ${link} "set(STATIC $<NOT:${linked}>)")
    # Whichever link the build asked for, the dynamic one's judgement too: a
    # shared library has no interpreter.
    if(TARGET failing-malloc)
        add_negative_control(link-rejects-a-library build
            "was to be a position-independent executable with an interpreter, but is"
            check_platform.cmake ${link} "set(STATIC OFF)"
            "set(PROGRAM [==[$<TARGET_FILE:failing-malloc>]==])")
    else()
        left_out_for(build "no shared library is built here: ${preload_problem}"
            link-rejects-a-library)
    endif()
else()
    left_out("not a Linux target with a row in expected/platforms.txt" ${elf_tests})
endif()

# The exit statuses, against expected/statuses.txt: each run's status, and
# the report that shows it met what it was to meet.
set(statuses_tests statuses statuses-rejects-another-status
    statuses-rejects-another-status-where-memory-ran-out statuses-rejects-a-run-it-cannot-make)
if(runs AND NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(statuses
        "set(STATUSES [==[${statuses_table}]==])"
        "set(REPORTS [==[${expected_reports}]==])"
        "set(COMMAND [==[${program}]==])")
    # Memory exhausted, where the allocation fixture loads into the program.
    set(no_memory_run "${no_preload}")
    if(CMAKE_CROSSCOMPILING)
        set(no_memory_run "the fixture is not loaded under an emulator")
    endif()
    if(no_memory_run)
        list(APPEND statuses "set(NO_MEMORY_RUN [==[${no_memory_run}]==])")
    else()
        list(APPEND statuses "set(FAILING_MALLOC [==[$<TARGET_FILE:failing-malloc>]==])")
    endif()
    add_script_test(statuses program check_statuses.cmake ${statuses})
    add_negative_control(statuses-rejects-another-status program
        "where Standard output could not be written, gave status 1, not 2" check_statuses.cmake
        ${statuses} "doctor(STATUSES [==[no-space	1	]==] [==[no-space	2	]==])")
    if(NOT no_memory_run)
        add_negative_control(statuses-rejects-another-status-where-memory-ran-out program
            "where memory ran out, gave status 1, not 2" check_statuses.cmake ${statuses}
            "doctor(STATUSES [==[exhausted	1	]==] [==[exhausted	2	]==])")
    else()
        left_out("memory is not exhausted here: ${no_memory_run}"
            statuses-rejects-another-status-where-memory-ran-out)
    endif()
    add_negative_control(statuses-rejects-a-run-it-cannot-make program
        "lists a run 'unheard-of', which this check cannot make" check_statuses.cmake ${statuses}
        "doctor(STATUSES [==[written	]==] [==[unheard-of	0	Never
written	]==])")
else()
    left_out("the program does not run here, or Windows has no /dev/full" ${statuses_tests})
endif()

# The statuses the man page gives each signal: 128 plus this target's own
# signal numbers, as its C library's headers define them, for documents,
# and so read only where the tree's checks are registered.
set(signal_numbers "")
serves(tree tree_not_here)
if(NOT tree_not_here AND debian_arch AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(signals SIGHUP SIGINT SIGPIPE SIGXFSZ)
    set(defines_source ${CMAKE_CURRENT_BINARY_DIR}/signal-numbers.cpp)
    file(WRITE ${defines_source} "#include <csignal>\n")
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1} -E -dM ${defines_source}
        OUTPUT_VARIABLE defines RESULT_VARIABLE status ERROR_QUIET)
    foreach(signal IN LISTS signals)
        if(status EQUAL 0 AND defines MATCHES "#define ${signal} ([0-9]+)\n")
            list(APPEND signal_numbers "${signal}=${CMAKE_MATCH_1}")
        else()
            message(FATAL_ERROR "format-demo: ${CMAKE_CXX_COMPILER} -E -dM gives no number "
                "for ${signal} in <csignal>")
        endif()
    endforeach()
    list(JOIN signal_numbers "," signal_numbers)
endif()

# A distribution's flags win over the project's default build type; shown
# by configuring the project anew, with this build's compiler.
if(NOT CMAKE_CROSSCOMPILING)
    set(build_flags
        "set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])"
        "set(GENERATOR [==[${CMAKE_GENERATOR}]==])"
        "set(MULTI_CONFIG ${multi_config})"
        "set(CXX [==[${CMAKE_CXX_COMPILER}]==])"
        "set(TOOLCHAIN [==[${CMAKE_TOOLCHAIN_FILE}]==])")
    add_script_test(build-flags build check_build_flags.cmake ${build_flags}
        "set(WORK \"\${TEST_WORK}\")")
    test_properties(build-flags PROPERTIES TIMEOUT ${long_timeout})
    if(multi_config)
        left_out_for(build "a multi-configuration generator chooses no default build type"
            build-flags-rejects-a-build-type-over-the-builders-flags)
    else()
        add_negative_control(build-flags-rejects-a-build-type-over-the-builders-flags build
            "builder-flags \\(CXXFLAGS -O2 -g" check_build_flags.cmake ${build_flags}
            "set(WORK \"\${TEST_WORK}/build\")"
            "doctor_tree(SOURCE CMakeLists.txt [==[AND CMAKE_CXX_FLAGS STREQUAL \"\"]==] \"\")")
        test_properties(build-flags-rejects-a-build-type-over-the-builders-flags
            PROPERTIES TIMEOUT ${long_timeout})
    endif()
else()
    left_out("it configures with this build's compiler, natively" build-flags
        build-flags-rejects-a-build-type-over-the-builders-flags)
endif()

# Configuring refuses a folder CMake cannot build the tests in, and no
# other; shown from a stub folder for each, natively.
set(folder_names "set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])")
if(NOT CMAKE_CROSSCOMPILING)
    add_script_test(folder-names tree check_folder_names.cmake ${folder_names})
    add_negative_control(folder-names-rejects-a-character-let-through tree
        "colon-in-source-under-make: configuring from .* did not refuse it" check_folder_names.cmake
        ${folder_names} "doctor_tree(SOURCE CMakeLists.txt [==[#:]]==] [==[#]]==])")
    add_negative_control(folder-names-rejects-a-refusal-too-broad tree
        "hash-in-source-under-ninja: configuring refused .* which can build there"
        check_folder_names.cmake ${folder_names}
        "doctor_tree(SOURCE CMakeLists.txt [==[MATCHES \"Makefiles\")]==] [==[MATCHES \".\")]==])")
else()
    left_out("it configures for this machine, natively" folder-names
        folder-names-rejects-a-character-let-through folder-names-rejects-a-refusal-too-broad)
endif()

if(FORMAT_DEMO_LIBCXX)
    set(libcxx_only
        "set(NM [==[${CMAKE_NM}]==])"
        "set(READELF [==[${CMAKE_READELF}]==])")
    add_script_test(links-no-libstdcxx build check_links_no_libstdcxx.cmake ${libcxx_only}
        "set(PROGRAM [==[$<TARGET_FILE:format-demo>]==])")
    # Shown on the program itself built on libstdc++, linked as this build
    # links it: statically, the check has only the symbols to go by.
    format_demo_cxx_library(other_library -stdlib=libstdc++)
    if(FORMAT_DEMO_TESTS_ONLY)
        left_out_for(build "the program is not built here (FORMAT_DEMO_TESTS_ONLY)"
            links-no-libstdcxx-rejects-libstdcxx)
    elseif(other_library STREQUAL "libstdc++")
        block()
            set(format_demo_stdlib_flags -stdlib=libstdc++)
            format_demo_add_program(format-demo-on-libstdcxx ${format_demo_link})
        endblock()
        add_negative_control(links-no-libstdcxx-rejects-libstdcxx build
            "(needs|holds) libstdc\\+\\+" check_links_no_libstdcxx.cmake ${libcxx_only}
            "set(PROGRAM [==[$<TARGET_FILE:format-demo-on-libstdcxx>]==])")
    elseif(FORMAT_DEMO_FAIL_ON_SKIP)
        # A machine that has what the tests need builds on both libraries.
        format_demo_needs(/usr/bin/g++ "links-no-libstdcxx's control: ${CMAKE_CXX_COMPILER} builds no "
            "program on libstdc++ here ('${other_library}')")
    else()
        left_out_for(build "${CMAKE_CXX_COMPILER} builds no program on libstdc++ here"
            links-no-libstdcxx-rejects-libstdcxx)
    endif()
else()
    left_out_for(build "FORMAT_DEMO_LIBCXX is off" links-no-libstdcxx
        links-no-libstdcxx-rejects-libstdcxx)
endif()

# A link with a start-up ordering takes the one for the C++ library the
# program holds; shown to reject the other library's.
if(FORMAT_DEMO_STARTUP_ORDER)
    set(startup_order
        "set(PROGRAM [==[$<TARGET_FILE:format-demo>]==])"
        "set(NM [==[${CMAKE_NM}]==])")
    add_script_test(startup-order-fits build check_startup_order.cmake ${startup_order}
        "set(ORDER [==[$<TARGET_PROPERTY:format-demo,FORMAT_DEMO_STARTUP_ORDER_FILE>]==])")
    set(other_order libstdc++)
    if(format_demo_cxx_library STREQUAL "libstdc++")
        set(other_order libc++)
    endif()
    string(REPLACE "+" "[+]" expect
        "holds ${format_demo_cxx_library}, but was linked with startup-order-${other_order}.txt")
    add_negative_control(startup-order-fits-rejects-the-other-librarys build "${expect}"
        check_startup_order.cmake ${startup_order}
        "set(ORDER [==[${PROJECT_SOURCE_DIR}/bench/startup-order-${other_order}.txt]==])")
else()
    left_out_for(build "FORMAT_DEMO_STARTUP_ORDER is off" startup-order-fits
        startup-order-fits-rejects-the-other-librarys)
endif()

# The checks that hold the tree to itself, with FORMAT_DEMO_TREE_CHECKS:
# its documents, its man page's rendering, its tests' registration, the
# controls' runner and the skips. A package's build judges the program.
# The documents: the examples in the README and the man page hold the lines
# the program writes, the man page the reports and the statuses, the
# README's platform table the platforms and its option table the options
# the build has, and the man page and the change log carry the project's
# version and release date.
set(documents
    "set(EXPECTED [==[${expected_output}]==])"
    "set(REPORTS [==[${expected_reports}]==])"
    "set(README [==[${PROJECT_SOURCE_DIR}/README.md]==])"
    "set(MAN_PAGE [==[${PROJECT_BINARY_DIR}/format-demo.1]==])"
    "set(CHANGELOG [==[${PROJECT_SOURCE_DIR}/CHANGELOG.md]==])"
    "set(VERSION ${FORMAT_DEMO_VERSION})"
    "set(RELEASED_VERSION ${PROJECT_VERSION})"
    "set(RELEASE_DATE ${FORMAT_DEMO_RELEASE_DATE})"
    "set(TOOLCHAINS [==[${PROJECT_SOURCE_DIR}/cmake/toolchains]==])"
    "set(NATIVE_ARCH ${native_arch})"
    "set(CMAKE_LISTS [==[${PROJECT_SOURCE_DIR}/CMakeLists.txt]==])"
    "set(CONTRIBUTING [==[${PROJECT_SOURCE_DIR}/CONTRIBUTING.md]==])"
    "set(PRESETS [==[${PROJECT_SOURCE_DIR}/CMakePresets.json]==])"
    "set(PROVISION [==[${PROJECT_SOURCE_DIR}/.ci/provision]==])"
    "set(BENCH_README [==[${PROJECT_SOURCE_DIR}/bench/README.md]==])"
    "set(TESTS [==[${CMAKE_CURRENT_SOURCE_DIR}]==])"
    "set(STATUSES [==[${statuses_table}]==])"
    "set(PLATFORMS [==[${platforms}]==])"
    "set(PACKAGES [==[${PROJECT_SOURCE_DIR}/cmake/packages.txt]==])")
if(signal_numbers)
    list(APPEND documents "set(ARCH ${debian_arch})" "set(SIGNALS ${signal_numbers})")
endif()
add_script_test(documents tree check_documents.cmake ${documents})
string(REGEX MATCH "[^\n]*\n" first_line "${output_text}")
string(STRIP "${first_line}" first_line)
add_negative_control(documents-rejects-another-example tree "README.md: the example shows"
    check_documents.cmake ${documents}
    "doctor(README [==[\n${first_line}\n]==] [==[\nX${first_line}\n]==])")
add_negative_control(documents-rejects-another-report tree "does not give '.* as the program writes"
    check_documents.cmake ${documents}
    "doctor(REPORTS [==[${no_space}]==] [==[${no_space}X]==])")
add_negative_control(documents-rejects-an-option-without-a-row tree "no option row"
    check_documents.cmake ${documents}
    "doctor(CMAKE_LISTS [==[option(FORMAT_DEMO_BENCHMARK]==] [==[option(FORMAT_DEMO_BENCHMARKS]==])")
add_negative_control(documents-rejects-another-proof-of-a-row tree "should end '\\| compiled only"
    check_documents.cmake ${documents}
    "doctor(README [==[| compiled only |]==] [==[| run under qemu-user |]==])")
add_negative_control(documents-rejects-another-version tree "does not give version 0.0.0"
    check_documents.cmake ${documents} "set(VERSION 0.0.0)")
# A release's version with changes still listed as unreleased.
add_negative_control(documents-rejects-a-release-with-changes-unreleased tree
    "a release, but .* lists changes under `## Unreleased`"
    check_documents.cmake ${documents} "set(VERSION ${PROJECT_VERSION})")
add_negative_control(documents-rejects-a-package-ci-lacks tree
    "tells a reader to install no-such-package, which is not in" check_documents.cmake
    ${documents} "doctor(README [==[ libc++-dev lld\n]==] [==[ libc++-dev lld no-such-package\n]==])")
add_negative_control(documents-rejects-a-message-naming-a-package-not-installed tree
    "names the package no-such-package, which no apt-get line" check_documents.cmake
    ${documents}
    "doctor(CMAKE_LISTS [==[apt-get install libc++-]==] [==[apt-get install no-such-package libc++-]==])")
# The call is spelt through a variable, or documents would find it here.
set(needs format_demo_needs)
add_negative_control(documents-rejects-a-file-the-package-table-lacks tree
    "asks for /usr/bin/no-such-tool, which" check_documents.cmake ${documents}
    "doctor(CMAKE_LISTS [==[include(cmake/Needs.cmake)]==] [==[include(cmake/Needs.cmake)
${needs}(/usr/bin/no-such-tool \"a test of the table\")]==])")
# A message's package set by hand, where the table would have named another.
add_negative_control(documents-rejects-a-package-set-by-hand tree
    "names the package in package, which it sets otherwise than by format_demo_package"
    check_documents.cmake ${documents}
    "doctor(CMAKE_LISTS [==[include(cmake/Needs.cmake)]==] [==[include(cmake/Needs.cmake)\nset(package locales)\nmessage(STATUS \"(Debian: apt-get install \${package})\")]==])")
add_negative_control(documents-rejects-a-file-without-a-row tree
    "has no row for `checks/tables.cmake`" check_documents.cmake ${documents}
    "doctor(CONTRIBUTING [==[| `checks/tables.cmake` |]==] [==[| `checks/table.cmake` |]==])")
add_negative_control(documents-rejects-a-test-not-there tree
    "names `registered-test`, which no registration file" check_documents.cmake ${documents}
    "doctor(CONTRIBUTING [==[Gives `registered-tests`. |]==] [==[Gives `registered-test`. |]==])")

# The statuses and the platforms, held to the tables the program's own
# tests hold the program to: a platform row the table does not give, a
# status no run gives, a paragraph that says another run gives it, and a
# signal's status that is not 128 plus its number.
add_negative_control(documents-rejects-another-platform-row tree
    "the platform row for amd64 should begin" check_documents.cmake ${documents}
    "doctor(README [==[| `amd64` | x86-64 |]==] [==[| `amd64` | x86_64 |]==])")
add_negative_control(documents-rejects-a-status-no-run-gives tree
    "EXIT STATUS lists 7, which the program gives in no run" check_documents.cmake ${documents}
    "doctor(MAN_PAGE [==[.PP\nThe program leaves]==] [==[.TP\n.B 7\nNever.\n.PP\nThe program leaves]==])")
add_negative_control(documents-rejects-a-paragraph-without-memory-exhaustion tree
    "gives 1 to .*, but the program gives it where memory ran out" check_documents.cmake
    ${documents} "doctor(MAN_PAGE [==[or memory ran out]==] [==[or nothing else]==])")
# Where the tree's checks are not registered, its registration says so.
if(signal_numbers OR tree_not_here)
    add_negative_control(documents-rejects-another-signal-status tree "SIGPIPE is [0-9]+ on"
        check_documents.cmake ${documents} "doctor(MAN_PAGE [==[\n141\n]==] [==[\n142\n]==])")
else()
    left_out("no signal numbers: not a Linux target with a row in expected/platforms.txt"
        documents-rejects-another-signal-status)
endif()

# man(1), found by the name of the file its package brings, which the
# message asks for.
set(man_file /usr/bin/man)
get_filename_component(man_name ${man_file} NAME)
find_program(FORMAT_DEMO_MAN ${man_name})
if(FORMAT_DEMO_MAN)
    set(man_page
        "set(MAN [==[${FORMAT_DEMO_MAN}]==])"
        "set(PAGE [==[${PROJECT_BINARY_DIR}/format-demo.1]==])"
        "set(EXPECTED [==[${expected_output}]==])")
    add_script_test(man-page tree check_man_page.cmake ${man_page})
    add_negative_control(man-page-rejects-a-warning tree "warning: (macro|name) .XQ. not defined"
        check_man_page.cmake ${man_page}
        "doctor(PAGE [==[\n.SH EXIT STATUS\n]==] [==[\n.XQ\n.SH EXIT STATUS\n]==])")
    # A line of its own, unindented: 81 columns fail, and 80 of 81 bytes
    # pass, as a terminal shows them; and the four lines indented past
    # the page's own fail.
    string(REPEAT "w" 80 columns)
    function(line_of text out)
        set(${out} "doctor(PAGE [==[\n.SH EXIT STATUS\n]==] [==[\n.nf\n.in 0\n${text}\n.in\n.fi\n.SH EXIT STATUS\n]==])" PARENT_SCOPE)
    endfunction()
    line_of("${columns}w" ascii_81)
    add_negative_control(man-page-rejects-a-wide-line tree "81 columns" check_man_page.cmake
        ${man_page} "${ascii_81}")
    string(SUBSTRING "${columns}" 1 -1 columns_79)
    line_of("${columns_79}\\[e aa]" accented_80)
    add_script_test(man-page-counts-columns-not-bytes tree check_man_page.cmake ${man_page}
        "${accented_80}")
    add_negative_control(man-page-rejects-the-lines-at-another-indent tree
        "columns: \\[.*A float: 199" check_man_page.cmake ${man_page}
        "doctor(PAGE [==[\n.nf\ntrue is]==] [==[\n.RS\n.nf\ntrue is]==])"
        "doctor(PAGE [==[99.92731\n.fi\n]==] [==[99.92731\n.fi\n.RE\n]==])")
elseif(FORMAT_DEMO_FAIL_ON_SKIP AND FORMAT_DEMO_TREE_CHECKS)
    # A machine that has what the tests need renders the page.
    format_demo_needs(${man_file} "man-page renders the man page with man(1)")
else()
    if(FORMAT_DEMO_TREE_CHECKS)
        format_demo_package(${man_file} package)
        message(STATUS "format-demo: no man(1) found; the man page is not rendered in a test "
            "(Debian: apt-get install ${package})")
    endif()
    left_out("no man(1)" man-page man-page-rejects-a-warning man-page-rejects-a-wide-line
        man-page-counts-columns-not-bytes man-page-rejects-the-lines-at-another-indent)
endif()

# Each registered test, the GoogleTest cases among them, and each test this
# file names registered or left out; every test with a timeout.
set(registered_tests
    "set(CTEST [==[${CMAKE_CTEST_COMMAND}]==])"
    "set(CONFIG [==[$<CONFIG>]==])"
    "set(BUILD [==[${PROJECT_BINARY_DIR}]==])"
    "set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])"
    "set(LEFT_OUT [==[${CMAKE_CURRENT_BINARY_DIR}/left-out.txt]==])")
set(suite_listed "")
if(FORMAT_DEMO_GTEST_SUITE STREQUAL "ON" AND NOT CMAKE_CROSSCOMPILING)
    set(suite_listed "set(SUITE [==[$<TARGET_FILE:format-demo-tests>]==])")
endif()
add_script_test(registered-tests tree check_registered.cmake ${registered_tests} ${suite_listed})
# A test renamed in the sources alone is, under its new name, named and not
# registered, and under its old one registered and not named; and a reason
# given for a longer name excuses neither.
set(renamed "doctor_tree(SOURCE tests/checks/tests.cmake [==[add_script_test(documents tree ]==] [==[add_script_test(documents-twice tree ]==])")
add_negative_control(registered-tests-rejects-a-test-dropped tree
    "documents-twice is named in .* but neither registered"
    check_registered.cmake ${registered_tests} "${renamed}")
add_negative_control(registered-tests-rejects-a-test-not-named tree
    "documents is registered, but no file in .* names it"
    check_registered.cmake ${registered_tests} "${renamed}")
add_negative_control(registered-tests-rejects-a-skip-past-the-fixtures tree
    "tests/suite/skip_test.cpp skips past skip_for" check_registered.cmake
    ${registered_tests} "doctor_tree(SOURCE tests/suite/skip_test.cpp [==[skip_for(]==] [==[GTEST_SKIP() << (]==])")
add_negative_control(registered-tests-rejects-a-reason-for-a-longer-name tree
    "documents-twice is named in .* but neither registered"
    check_registered.cmake ${registered_tests} "${renamed}"
    # A bracket argument drops a line break it begins with: the second stays.
    "doctor(LEFT_OUT [==[\n\n]==] [==[\n\ndocuments-twice-over: a longer name's reason\n]==])")

# The runner that gives every check and control its verdict, held to
# what it is for outside itself, and judged by CTest, not by itself; its
# own control, a runner that lets a check that never said it held pass.
set(runner "set(RUN_CHECK [==[${checks}/run_check.cmake]==])")
add_runner_test(run-check-gives-each-verdict tree check_run_check.cmake "${runner}")
add_runner_control(run-check-gives-each-verdict-rejects-a-runner-that-takes-silence tree
    "a check that succeeds without saying it held: the runner passed" check_run_check.cmake
    "${runner}" "doctor(RUN_CHECK [==[elseif(said EQUAL -1)]==] [==[elseif(FALSE)]==])"
    # The copy reads the marks from beside it.
    "file(COPY_FILE [==[${checks}/checker.cmake]==] \"\${CONTROL_WORK}/checker.cmake\")")

# With FORMAT_DEMO_FAIL_ON_SKIP, a skip forced on purpose fails, whichever
# way the test is written: a CMake-run check here, and a GoogleTest case
# (suite/tests.cmake). Each is run by ctest itself, as the run it stands in
# for is (forced_ctest, ../CMakeLists.txt).
set(forced_skip_tests skip-forced-in-a-check skips-fail-in-a-check)
if(FORMAT_DEMO_FAIL_ON_SKIP)
    add_script_test(skip-forced-in-a-check tree check_forced_skip.cmake)
    add_control(skips-fail-in-a-check tree "skip-forced-in-a-check [.]+[*]+Failed"
        ${forced_ctest} -R "^skip-forced-in-a-check$")
else()
    left_out("FORMAT_DEMO_FAIL_ON_SKIP is off" ${forced_skip_tests})
endif()
