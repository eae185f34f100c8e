# SPDX-License-Identifier: MIT
# Keeps the documents from drifting from the program: the README's console
# example and the man page's example hold exactly the lines in
# expected/output.txt, the README's table of values shows what those lines
# hold, the man page gives each report of expected/reports.txt as it
# stands and each status of expected/statuses.txt, and no other, with what
# the program does to give it, and each signal's status on ARCH, the
# README's option table the options CMakeLists.txt defines, its platform
# table the rows of expected/platforms.txt and of the toolchain files, each
# with how it is proved, every package the README's and the benchmark's
# apt-get lines name one .ci/provision installs, and every package a
# message of the tree names (Debian: apt-get install ...) one of those
# lines, but one whose name is made as it is said (libc++-<N>-dev, for the
# Clang in use), and one held in a variable from format_demo_package()
# alone, CONTRIBUTING's map of the tests a row for every file under tests/
# and no test that is not there, and the man page and the newest release
# in the change log carry the project's version and release date, with
# changes under `## Unreleased` exactly where the version is not a
# release's.
#   cmake -DEXPECTED=<file> -DREPORTS=<file> -DSTATUSES=<file> -DPLATFORMS=<file>
#         -DREADME=<file> -DMAN_PAGE=<generated page>
#         -DCHANGELOG=<file> -DVERSION=<version> -DRELEASED_VERSION=<version>
#         -DRELEASE_DATE=<YYYY-MM-DD>
#         -DTOOLCHAINS=<folder> -DNATIVE_ARCH=<architecture> -DCMAKE_LISTS=<file>
#         -DCONTRIBUTING=<file> -DPRESETS=<CMakePresets.json> -DTESTS=<folder>
#         -DPROVISION=<.ci/provision> -DBENCH_README=<file> -DPACKAGES=<cmake/packages.txt>
#         [-DARCH=<architecture> -DSIGNALS=<SIGNAME=number,...>] -P check_documents.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/test_names.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Packages.cmake)

file(STRINGS "${EXPECTED}" expected)
read_table("${PLATFORMS}" platform architectures)
set(failures "")

# Each example is the run of lines that follows the line `after`, as many as
# the program writes.
function(check_example name lines after)
    list(FIND lines "${after}" start)
    if(start EQUAL -1)
        string(APPEND failures "${name}: no line '${after}' to start the example\n")
        set(failures "${failures}" PARENT_SCOPE)
        return()
    endif()
    list(LENGTH expected count)
    math(EXPR first "${start} + 1")
    list(SUBLIST lines ${first} ${count} shown)
    if(NOT shown STREQUAL expected)
        list(JOIN shown "\n" shown_text)
        list(JOIN expected "\n" expected_text)
        string(APPEND failures
            "${name}: the example shows\n${shown_text}\nbut the program writes\n${expected_text}\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(STRINGS "${README}" readme)
file(READ "${README}" readme_text)
check_example("${README}" "${readme}" "$ format-demo")

# In roff a line break is a line break; only \- needs undoing in these lines.
# A line a list item, its semicolons, at which CMake's lists split, kept as
# a character no page holds (file(STRINGS) would drop them), and given back
# where a paragraph is quoted.
string(ASCII 31 semicolon)
file(READ "${MAN_PAGE}" page)
string(REPLACE ";" "${semicolon}" page "${page}")
string(REGEX REPLACE "\n$" "" page "${page}")
string(REPLACE "\n" ";" page "${page}")
list(TRANSFORM page REPLACE [[\\-]] "-")
check_example("${MAN_PAGE}" "${page}" ".nf")

# The README's table of values: what its last column shows each value as
# comes in the program's lines, in the table's order.
list(FIND readme "| Value | Written under | Shows as |" table)
if(table EQUAL -1)
    string(APPEND failures "${README}: no table of values\n")
else()
    list(JOIN expected "\n" rest)
    math(EXPR row "${table} + 2")
    list(LENGTH readme length)
    while(row LESS length)
        list(GET readme ${row} line)
        if(NOT line MATCHES "^\\|")
            break()
        endif()
        if(NOT line MATCHES "\\| `([^`]+)`[^|]*\\|$")
            string(APPEND failures "${README}: a value row shows nothing: ${line}\n")
        else()
            set(shown "${CMAKE_MATCH_1}")
            string(FIND "${rest}" "${shown}" at)
            if(at EQUAL -1)
                string(APPEND failures "${README}: the table of values shows `${shown}`, which "
                    "the program's lines do not hold there: ${line}\n")
            else()
                string(LENGTH "${shown}" skip)
                math(EXPR at "${at} + ${skip}")
                string(SUBSTRING "${rest}" ${at} -1 rest)
            endif()
        endif()
        math(EXPR row "${row} + 1")
    endwhile()
endif()

# The reports: the man page gives each in DIAGNOSTICS, and shows the one
# for /dev/full whole in an example.
list(JOIN page "\n" page_text)
read_reports("${REPORTS}" report_keys)
set(quotes ".BI \"format-demo: write error: \" reason")
foreach(key IN LISTS report_keys)
    set(report "${report_${key}}")
    if(report MATCHES "^format-demo: write error: (.*)$")
        list(APPEND quotes ".B ${CMAKE_MATCH_1}")
    else()
        list(APPEND quotes ".B ${report}")
    endif()
    if(key STREQUAL "no-space")
        list(APPEND quotes "${report}")
    endif()
endforeach()
foreach(quote IN LISTS quotes)
    string(FIND "${page_text}" "${quote}" found)
    if(found EQUAL -1)
        string(APPEND failures "${MAN_PAGE}: does not give '${quote}' as the program writes it "
            "(expected/reports.txt)\n")
    endif()
endforeach()

# The exit statuses: the page's EXIT STATUS lists exactly those of
# expected/statuses.txt, which the statuses test holds the program to, and
# the paragraph of each says what the table says of each run that gives it.
# A status listed is a `.TP` paragraph under EXIT STATUS tagged
# `.B <number>`; its text runs up to the next paragraph.
set(listed "")
set(in_section OFF)
list(LENGTH page length)
math(EXPR last "${length} - 2")
foreach(at RANGE ${last})
    list(GET page ${at} line)
    if(line MATCHES "^\\.SH ")
        set(in_section OFF)
        if(line STREQUAL ".SH EXIT STATUS")
            set(in_section ON)
        endif()
    elseif(in_section AND line MATCHES "^\\.B ([0-9]+)$")
        set(status ${CMAKE_MATCH_1})
        math(EXPR previous "${at} - 1")
        list(GET page ${previous} before)
        if(before MATCHES "^\\.TP")
            list(APPEND listed ${status})
            set(text "")
            math(EXPR next "${at} + 1")
            list(SUBLIST page ${next} -1 rest)
            foreach(text_line IN LISTS rest)
                if(text_line MATCHES "^\\.(TP|PP|SH)")
                    break()
                endif()
                string(APPEND text " ${text_line}")
            endforeach()
            string(REPLACE "${semicolon}" ";" text "${text}")
            set(text_${status} "${text}")
        endif()
    endif()
endforeach()
read_table("${STATUSES}" status runs)
set(statuses "")
foreach(run IN LISTS runs)
    list(GET status_${run} 0 status)
    list(GET status_${run} 1 words)
    list(APPEND statuses ${status})
    if(NOT status IN_LIST listed)
        string(APPEND failures "${MAN_PAGE}: EXIT STATUS does not list ${status}, which the "
            "program gives where ${words} (${STATUSES})\n")
    elseif(NOT text_${status} MATCHES "${words}")
        string(APPEND failures "${MAN_PAGE} gives ${status} to '${text_${status}}', but the "
            "program gives it where ${words} (${STATUSES})\n")
    endif()
endforeach()
foreach(status IN LISTS listed)
    if(NOT status IN_LIST statuses)
        string(APPEND failures "${MAN_PAGE}: EXIT STATUS lists ${status}, which the program "
            "gives in no run of ${STATUSES}\n")
    endif()
endforeach()

# And the status each signal that ends the program gives, 128 plus its
# number on the target built for (SIGNALS, as its headers define them),
# which a page's line reads as "STATUS" or "STATUS (STATUS on MACHINE, ...)",
# MACHINE as expected/platforms.txt names ARCH's.
if(DEFINED SIGNALS)
    list(GET platform_${ARCH} 0 elf_machine)
    string(REPLACE "," ";" signals "${SIGNALS}")
    foreach(entry IN LISTS signals)
        string(REGEX REPLACE "=.*" "" signal "${entry}")
        string(REGEX REPLACE ".*=" "" number "${entry}")
        math(EXPR status "128 + ${number}")
        # The tagged paragraph for the signal, not a mention of it in prose.
        list(FIND page ".B ${signal}" at)
        set(given "")
        while(NOT at EQUAL -1)
            math(EXPR at "${at} + 1")
            list(GET page ${at} given)
            if(given MATCHES "^[0-9]")
                break()
            endif()
            set(given "")
            list(SUBLIST page ${at} -1 rest)
            list(FIND rest ".B ${signal}" next)
            if(next EQUAL -1)
                break()
            endif()
            math(EXPR at "${at} + ${next}")
        endwhile()
        if(given STREQUAL "")
            string(APPEND failures "${MAN_PAGE}: no status given for ${signal}\n")
            continue()
        endif()
        string(REGEX MATCH "^[0-9]+" stated "${given}")
        if(given MATCHES "[(,] ?([0-9]+) on ${elf_machine}[,)]")
            set(stated ${CMAKE_MATCH_1})
        endif()
        if(NOT stated EQUAL status)
            string(APPEND failures "${MAN_PAGE}: ${signal} is ${number} on ${elf_machine}, so a "
                "shell shows ${status}, but the page gives '${given}'\n")
        endif()
    endforeach()
endif()


# The README's table of options has a row for each option the build
# defines, with its default, and no row for one it does not (CMake's own
# are CMake's to define).
file(READ "${CMAKE_LISTS}" lists)
set(name "(BUILD_TESTING|FORMAT_DEMO_[A-Z_]+)")
set(space "[ \t\r\n]+")
set(option_pattern "option\\(${name}${space}\"[^\"]*\"${space}([A-Z]+)\\)")
set(cached_pattern "set\\(${name} (\"[^\"]*\"|[^ ]+) CACHE")
string(REGEX MATCHALL "${option_pattern}" defined "${lists}")
string(REGEX MATCHALL "${cached_pattern}" cached "${lists}")
set(options "")
foreach(definition IN LISTS defined cached)
    string(REGEX REPLACE "^(option|set)\\(" "" option "${definition}")
    string(REGEX REPLACE "[ \t\r\n].*" "" option "${option}")
    if(definition MATCHES "^option")
        string(REGEX REPLACE ".*${space}([A-Z]+)\\)$" "\\1" default "${definition}")
    else()
        string(REGEX REPLACE "^set\\([A-Z_]+ \"?([^\" ]*)\"? CACHE$" "\\1" default
            "${definition}")
    endif()
    if(default STREQUAL "")
        set(shown "empty")
    else()
        set(shown "`${default}`")
    endif()
    list(APPEND options "${option}")
    set(row_start "| `${option}` | ${shown} |")
    string(FIND "${readme_text}" "\n${row_start}" found)
    if(found EQUAL -1)
        string(APPEND failures "${README}: no option row '${row_start} ...' for the option "
            "${CMAKE_LISTS} defines\n")
    endif()
endforeach()
set(option_rows ${readme})
list(FILTER option_rows INCLUDE REGEX "^\\| `${name}` \\|")
foreach(row IN LISTS option_rows)
    string(REGEX REPLACE "^\\| `([A-Z_]+)`.*$" "\\1" option "${row}")
    if(NOT option IN_LIST options)
        string(APPEND failures "${README}: an option row for ${option}, which ${CMAKE_LISTS} "
            "does not define\n")
    endif()
endforeach()

# The platform table has a row for each architecture a toolchain file (or
# the native build) names, and no other, and its last column says how CI
# proves it, as the toolchain files have it: run natively (no emulator
# between), run under qemu-user, or compiled only where a file names no
# emulator; a row named by two files goes by the one that runs the most.
# The platform test holds the rest of each row to the ELF header of the
# program built for it.
set(coverage_native "run natively, with the whole suite")
set(coverage_emulated "run under qemu-user")
set(coverage_compiled "compiled only")
file(GLOB_RECURSE toolchains "${TOOLCHAINS}/*.cmake")
set(named ${NATIVE_ARCH})
set(coverage_of_${NATIVE_ARCH} native)
foreach(toolchain IN LISTS toolchains)
    file(STRINGS "${toolchain}" arch REGEX "^set\\(FORMAT_DEMO_DEBIAN_ARCH ")
    if(NOT arch)
        continue()
    endif()
    string(REGEX REPLACE "^set\\(FORMAT_DEMO_DEBIAN_ARCH ([^)]+)\\)$" "\\1" arch "${arch}")
    file(READ "${toolchain}" text)
    if(text MATCHES "\nset\\(FORMAT_DEMO_QEMU_ARCH ")
        set(coverage emulated)
    elseif(text MATCHES "\nset\\(FORMAT_DEMO_NO_EMULATOR ")
        set(coverage compiled)
    else()
        set(coverage native)
    endif()
    if(NOT DEFINED coverage_of_${arch} OR coverage STREQUAL "native"
            OR coverage_of_${arch} STREQUAL "compiled")
        set(coverage_of_${arch} ${coverage})
    endif()
    list(APPEND named ${arch})
endforeach()
list(REMOVE_DUPLICATES named)
set(rows ${readme})
list(FILTER rows INCLUDE REGEX "^\\| `[^`]+` \\| [^|]+ \\| (32|64)-bit \\|")
set(row_names "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\| `([^`]+)`.*$" "\\1" arch "${row}")
    list(APPEND row_names ${arch})
    if(NOT arch IN_LIST named)
        string(APPEND failures "${README}: a platform row for ${arch}, which no toolchain file "
            "names\n")
        continue()
    endif()
    # The cells before the last are the row of expected/platforms.txt,
    # which the platform test holds the program built for it to.
    string(REGEX REPLACE "^\\| `[^`]+` \\| (.*) \\|[^|]*\\|$" "\\1" cells "${row}")
    string(REPLACE " | " ";" cells "${cells}")
    string(REGEX REPLACE " \\|$" "" cells "${cells}")
    list(REMOVE_ITEM cells "")
    if(NOT arch IN_LIST architectures)
        string(APPEND failures "${README}: a platform row for ${arch}, which ${PLATFORMS} does "
            "not list\n")
    elseif(NOT cells STREQUAL platform_${arch})
        list(JOIN platform_${arch} " | " listed)
        string(APPEND failures "${README}: the platform row for ${arch} should begin "
            "'| `${arch}` | ${listed} |', as ${PLATFORMS} has it:\n${row}\n")
    endif()
    set(coverage ${coverage_${coverage_of_${arch}}})
    if(NOT row MATCHES "\\| ${coverage} \\|$")
        string(APPEND failures "${README}: the platform row for ${arch} should end '| ${coverage} |', "
            "as its toolchain file has it:\n${row}\n")
    endif()
endforeach()
foreach(arch IN LISTS architectures)
    if(NOT arch IN_LIST row_names)
        string(APPEND failures "${README}: no platform row for ${arch}, which ${PLATFORMS} "
            "lists\n")
    endif()
endforeach()
foreach(arch IN LISTS named)
    if(NOT arch IN_LIST row_names)
        string(APPEND failures "${README}: no platform row for ${arch}, which a toolchain file "
            "names\n")
    endif()
endforeach()

# The packages the documents tell a reader to install, each one CI's
# machine is given (.ci/provision): the README's apt-get lines and the
# benchmark's.
file(READ "${PROVISION}" provision)
if(provision MATCHES "\npackages=\\(([^)]*)\\)")
    string(REGEX MATCHALL "[a-z0-9][a-z0-9+.-]+" provided "${CMAKE_MATCH_1}")
else()
    set(provided "")
    string(APPEND failures "${PROVISION}: no packages=(...) list\n")
endif()
file(READ "${BENCH_README}" bench_readme)
set(told "")
foreach(document IN ITEMS README BENCH_README)
    if(document STREQUAL "README")
        set(text "${readme_text}")
    else()
        set(text "${bench_readme}")
    endif()
    # Each install, from where the last one's words begin.
    set(rest "${text}")
    string(FIND "${rest}" "apt-get install -y " at)
    while(NOT at EQUAL -1)
        math(EXPR at "${at} + 19")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(REGEX MATCH "^[a-z0-9+. \n-]+" install "${rest}")
        # A line of its own ends at the line break; in prose, a line wraps.
        string(REGEX REPLACE "\n(apt-get|\n).*$" "" install "${install}")
        string(REGEX MATCHALL "[a-z0-9][a-z0-9+.-]+" wanted "${install}")
        list(APPEND told ${wanted})
        foreach(package IN LISTS wanted)
            if(NOT package IN_LIST provided)
                string(APPEND failures "${${document}}: tells a reader to install ${package}, "
                    "which is not in ${PROVISION}'s packages\n")
            endif()
        endforeach()
        string(FIND "${rest}" "apt-get install -y " at)
    endwhile()
endforeach()

# And each package the tree's own messages name, where configuring, a test
# or a script stops for want of it, one of those lines installs: those of
# cmake/packages.txt (PACKAGES), which CI holds to dpkg, and any a message
# names itself (a cross target's compiler is its toolchain file's to name).
# Each file a message asks for by its literal path is in that table.
format_demo_packages("${PACKAGES}" table_files table_packages)
foreach(package IN LISTS table_packages)
    if(NOT package IN_LIST told)
        string(APPEND failures "${PACKAGES}: names the package ${package}, which no apt-get "
            "line of ${README} or ${BENCH_README} installs\n")
    endif()
endforeach()
get_filename_component(tree "${CMAKE_LISTS}" DIRECTORY)
file(GLOB speakers "${tree}/CMakeLists.txt" "${tree}/cmake/*.cmake" "${tree}/tests/*/*.cmake"
    "${tree}/tests/*/*.sh" "${tree}/bench/CMakeLists.txt" "${tree}/bench/*.cmake"
    "${tree}/bench/*.sh")
list(REMOVE_ITEM speakers "${CMAKE_CURRENT_LIST_FILE}")
foreach(speaker IN LISTS speakers)
    file(READ "${speaker}" text)
    string(REGEX MATCHALL "format_demo_(needs|package)\\(\"?/[^ \n)\"]+" asked "${text}")
    foreach(file IN LISTS asked)
        string(REGEX REPLACE "^format_demo_[a-z]+\\(\"?" "" file "${file}")
        if(NOT file MATCHES "[$<]" AND NOT file IN_LIST table_files)
            string(APPEND failures "${speaker}: asks for ${file}, which ${PACKAGES} does not "
                "list\n")
        endif()
    endforeach()
    string(REGEX MATCHALL "Debian: apt-get install [^)\"]*" messages "${text}")
    foreach(message IN LISTS messages)
        string(REGEX REPLACE "^Debian: apt-get install " "" message "${message}")
        # Up to the prose after the names, such as ", then configure again".
        string(REGEX REPLACE "[,;].*$" "" message "${message}")
        string(REGEX MATCHALL "[^ ]+" named "${message}")
        foreach(package IN LISTS named)
            # A name held in a variable comes from the table, through
            # format_demo_package(), and from no set().
            if(package MATCHES "^\\$\\{([A-Za-z_]+)\\}$")
                set(variable "${CMAKE_MATCH_1}")
                if(NOT text MATCHES "format_demo_package\\(" OR
                        text MATCHES "(^|\n) *set\\(${variable}[ )]")
                    string(APPEND failures "${speaker}: names the package in ${variable}, which "
                        "it sets otherwise than by format_demo_package()\n")
                endif()
            # A name made when it is said (libc++-<N>-dev) is not one to look up.
            elseif(NOT package MATCHES "[$<]" AND NOT package IN_LIST told)
                string(APPEND failures "${speaker}: names the package ${package}, which no "
                    "apt-get line of ${README} or ${BENCH_README} installs\n")
            endif()
        endforeach()
    endforeach()
endforeach()

# CONTRIBUTING's map of the tests: a table for each room, each headed the
# same, with a row for each file under tests/ and none for a file that is
# not there; and every test it names (a name in backquotes with a hyphen
# that is not a preset's) one the registration files add, from the sources,
# so that it holds whichever tests a build registers.
file(READ "${CONTRIBUTING}" contributing)
set(map_header "| File | What it holds, and the tests it gives |")
string(FIND "${contributing}" "${map_header}" map_start)
if(map_start EQUAL -1)
    string(APPEND failures "${CONTRIBUTING}: no map of the tests\n")
else()
    set(mapped "")
    set(named "")
    set(rest "${contributing}")
    string(LENGTH "${map_header}" header_length)
    while(NOT map_start EQUAL -1)
        string(SUBSTRING "${rest}" ${map_start} -1 map)
        string(FIND "${map}" "\n\n" map_end)
        string(SUBSTRING "${map}" 0 ${map_end} table)
        string(SUBSTRING "${map}" ${header_length} -1 rest)
        string(FIND "${rest}" "${map_header}" map_start)
        string(REPLACE ";" "," table "${table}")
        string(REPLACE "\n" ";" rows "${table}")
        list(SUBLIST rows 2 -1 rows)
        foreach(row IN LISTS rows)
            if(row MATCHES "^\\| `([^`]+)` \\| (.*)$")
                list(APPEND mapped "${CMAKE_MATCH_1}")
                string(REGEX MATCHALL "`[a-z][a-z0-9]*(-[a-z0-9]+)+`" tests_named
                    "${CMAKE_MATCH_2}")
                list(APPEND named ${tests_named})
            else()
                string(APPEND failures "${CONTRIBUTING}: a row of the map of the tests names no "
                    "one file first: ${row}\n")
            endif()
        endforeach()
    endwhile()
    file(GLOB_RECURSE files RELATIVE "${TESTS}" "${TESTS}/*")
    foreach(file IN LISTS files)
        if(NOT file IN_LIST mapped)
            string(APPEND failures "${CONTRIBUTING}: the map of the tests has no row for "
                "`${file}`\n")
        endif()
    endforeach()
    foreach(file IN LISTS mapped)
        if(NOT file IN_LIST files)
            string(APPEND failures "${CONTRIBUTING}: the map of the tests has a row for "
                "`${file}`, which is not in ${TESTS}\n")
        endif()
    endforeach()
    test_names_in("${TESTS}" tests)
    file(READ "${PRESETS}" presets_json)
    foreach(kind IN ITEMS configurePresets testPresets)
        string(JSON preset_count LENGTH "${presets_json}" ${kind})
        math(EXPR last "${preset_count} - 1")
        foreach(index RANGE ${last})
            string(JSON preset GET "${presets_json}" ${kind} ${index} name)
            list(APPEND tests "${preset}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES named)
    foreach(test IN LISTS named)
        string(REPLACE "`" "" test "${test}")
        if(NOT test IN_LIST tests)
            string(APPEND failures "${CONTRIBUTING}: the map of the tests names `${test}`, which "
                "no registration file in ${TESTS} adds\n")
        endif()
    endforeach()
endif()

list(FILTER page INCLUDE REGEX "^\\.TH ")
list(GET page 0 title)
string(FIND "${title}" " ${RELEASE_DATE} \"format-demo ${VERSION}\"" at)
if(at EQUAL -1)
    string(APPEND failures
        "${MAN_PAGE}: title '${title}' does not give version ${VERSION} of ${RELEASE_DATE}\n")
endif()

# Changes not yet released come first, under `## Unreleased`. A build whose
# version has a mark after the last release's (RELEASED_VERSION) is not a
# release, and lists such changes; a release lists none.
file(STRINGS "${CHANGELOG}" changes REGEX "^## ")
list(REMOVE_ITEM changes "## Unreleased")
list(GET changes 0 latest)
if(NOT latest STREQUAL "## ${RELEASED_VERSION} - ${RELEASE_DATE}")
    string(APPEND failures "${CHANGELOG}: the newest release is '${latest}', not "
        "'## ${RELEASED_VERSION} - ${RELEASE_DATE}', the build's version and release date\n")
endif()
file(READ "${CHANGELOG}" changelog)
set(unreleased "")
if(changelog MATCHES "\n## Unreleased\n([^#]*)")
    string(STRIP "${CMAKE_MATCH_1}" unreleased)
endif()
if(VERSION STREQUAL RELEASED_VERSION AND NOT unreleased STREQUAL "")
    string(APPEND failures "${VERSION} is a release, but ${CHANGELOG} lists changes under "
        "`## Unreleased`\n")
elseif(NOT VERSION STREQUAL RELEASED_VERSION AND unreleased STREQUAL "")
    string(APPEND failures "${VERSION} is not a release, but ${CHANGELOG} lists no change under "
        "`## Unreleased`\n")
endif()

if(failures)
    check_failed("${failures}")
endif()
check_held("the documents hold the program, the build and the tree as they are")
