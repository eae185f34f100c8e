# SPDX-License-Identifier: MIT
# The release tarball checked as a distribution takes it: made twice, the
# same bytes, its checksum right; unpacked read-only, then configured, built
# and tested out of its tree with CMake's default generator, as a package's
# build does, without the GoogleTest suite and with it; and installed under
# DESTDIR, which must hold the program, its man page and its licence: the
# program must write the four lines, and the page be the one configured for
# the build, with its version and date, and render without a warning.
# make cannot build in a folder whose path holds a colon, so where WORK's
# does, the work is done in a temporary folder and removed after. FAIL_ON_SKIP
# is the FORMAT_DEMO_FAIL_ON_SKIP of the builds, the running build's own.
#   cmake -DSOURCE=<tree> -DNAME=<name-version> -DWORK=<folder> -DFAIL_ON_SKIP=<bool>
#         -P distcheck.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TemporaryFolder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)

# Runs a command, and stops with its output if it fails.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "distcheck: ${what} failed (${status}):\n${out}")
    endif()
endfunction()

set(temporary OFF)
if(WORK MATCHES ":")
    set(temporary ON)
    format_demo_temporary_folder(format-demo-distcheck WORK)
    message(STATUS "distcheck: working in ${WORK}, as make cannot in a path with a colon")
endif()

# What an earlier check left, read-only, goes first.
if(EXISTS "${WORK}")
    run("making ${WORK} writable again" chmod -R u+w "${WORK}")
    file(REMOVE_RECURSE "${WORK}")
endif()

foreach(made IN ITEMS first second)
    file(MAKE_DIRECTORY "${WORK}/${made}")
    run("making the tarball" "${CMAKE_COMMAND}" -DSOURCE=${SOURCE} -DNAME=${NAME}
        -DOUTPUT=${WORK}/${made} -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake)
endforeach()
set(tarball "${WORK}/first/${NAME}.tar.gz")
file(SHA256 "${tarball}" first)
file(SHA256 "${WORK}/second/${NAME}.tar.gz" second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "distcheck: the tarball differs from one made a moment before")
endif()
file(READ "${tarball}.sha256" listed)
if(NOT listed STREQUAL "${first}  ${NAME}.tar.gz\n")
    message(FATAL_ERROR "distcheck: ${NAME}.tar.gz.sha256 holds '${listed}', not its SHA-256")
endif()

set(unpacked "${WORK}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
run("unpacking the tarball" "${CMAKE_COMMAND}" -E chdir "${unpacked}"
    "${CMAKE_COMMAND}" -E tar xzf "${tarball}")
run("making the unpacked tree read-only" chmod -R a-w "${unpacked}")

# As many jobs as the CPUs this process may use, which may be fewer than the
# machine has.
execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT jobs MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
# CMake's default generator and a native build, as the README's plain
# build gives, whatever the environment names.
set(plain "${CMAKE_COMMAND}" -E env --unset=CMAKE_GENERATOR --unset=CMAKE_TOOLCHAIN_FILE)
foreach(suite IN ITEMS OFF ON)
    set(build "${WORK}/build-suite-${suite}")
    run("configuring the tarball, the GoogleTest suite ${suite}" ${plain} "${CMAKE_COMMAND}"
        -S "${unpacked}/${NAME}" -B "${build}" -DFORMAT_DEMO_GTEST_SUITE=${suite}
        -DFORMAT_DEMO_FAIL_ON_SKIP=${FAIL_ON_SKIP})
    run("building the tarball, the GoogleTest suite ${suite}" ${plain} "${CMAKE_COMMAND}"
        --build "${build}" --parallel ${jobs})
    run("testing the tarball, the GoogleTest suite ${suite}" ${plain} "${CMAKE_CTEST_COMMAND}"
        --test-dir "${build}" --output-on-failure --no-tests=error -j ${jobs})
endforeach()

set(staged "${WORK}/staged")
run("installing under DESTDIR" "${CMAKE_COMMAND}" -E env DESTDIR=${staged}
    "${CMAKE_COMMAND}" --install "${build}" --prefix /usr)
foreach(installed IN ITEMS usr/bin/format-demo usr/share/man/man1/format-demo.1
        usr/share/doc/format-demo/LICENSE)
    if(NOT EXISTS "${staged}/${installed}")
        message(FATAL_ERROR "distcheck: a DESTDIR install lacks ${installed}")
    endif()
endforeach()
execute_process(COMMAND "${staged}/usr/bin/format-demo" INPUT_FILE /dev/null
    OUTPUT_VARIABLE written RESULT_VARIABLE status)
file(READ "${unpacked}/${NAME}/tests/expected/output.txt" expected)
if(NOT status EQUAL 0 OR NOT written STREQUAL expected)
    message(FATAL_ERROR "distcheck: the installed program exits ${status} and writes\n"
        "${written}\nnot the four lines\n${expected}")
endif()

# The page configured for the build, not its template; rendered as man
# shows it, by the man page test's own check.
set(page "${staged}/usr/share/man/man1/format-demo.1")
file(READ "${page}" installed_page)
file(READ "${build}/format-demo.1" configured_page)
if(NOT installed_page STREQUAL configured_page OR installed_page MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "distcheck: the installed man page is not the one configured for the "
        "build, with its version and date")
endif()
find_program(MAN man)
if(MAN)
    run("rendering the installed man page" "${CMAKE_COMMAND}" -DMAN=${MAN} -DPAGE=${page}
        -DEXPECTED=${unpacked}/${NAME}/tests/expected/output.txt
        -P "${unpacked}/${NAME}/tests/checks/check_man_page.cmake")
else()
    format_demo_package(/usr/bin/man package)
    message(STATUS "distcheck: no man(1) here; the installed man page is not rendered "
        "(Debian: apt-get install ${package})")
endif()
message(STATUS "distcheck: ${NAME}.tar.gz is the same bytes twice, builds and passes its "
    "tests read-only, without the GoogleTest suite and with it, and installs what it tested")
if(temporary)
    run("making ${WORK} writable again" chmod -R u+w "${WORK}")
    file(REMOVE_RECURSE "${WORK}")
endif()
