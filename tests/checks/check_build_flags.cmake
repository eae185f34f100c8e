# SPDX-License-Identifier: MIT
# A builder's own flags win: configures the project as a distribution
# would and reads the compile command of the program's source. A fresh
# configure builds what the README promises a package: a dynamically
# linked, position-independent program.
# Under a multi-configuration generator the builder picks the configuration
# as they build, and each configuration's flags follow the builder's: there
# the Release configuration's command is read.
#   cmake -DSOURCE=<tree> -DWORK=<folder> -DGENERATOR=<generator>
#         -DMULTI_CONFIG=<bool> -DCXX=<compiler> -DTOOLCHAIN=<file or "">
#         -P check_build_flags.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")

# configure(<name> <CXXFLAGS, or "unset"> <wanted regex> <unwanted regex> [<cmake argument>...])
function(configure name cxxflags wanted unwanted)
    set(build "${WORK}/${name}")
    file(REMOVE_RECURSE "${build}")
    if(cxxflags STREQUAL "unset")
        set(environment --unset=CXXFLAGS)
    else()
        set(environment "CXXFLAGS=${cxxflags}")
    endif()
    # The toolchain file this build was configured with, if any, and not
    # one the environment names (cmake reads CMAKE_TOOLCHAIN_FILE from it).
    set(toolchain "")
    if(NOT "${TOOLCHAIN}" STREQUAL "")
        set(toolchain "--toolchain=${TOOLCHAIN}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_BUILD_TYPE --unset=CMAKE_TOOLCHAIN_FILE
            ${environment}
            ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G "${GENERATOR}" ${toolchain}
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${ARGN}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(APPEND failures "${name}: configuring failed:\n${output}\n")
        set(failures "${failures}" PARENT_SCOPE)
        return()
    endif()
    file(READ "${build}/compile_commands.json" commands)
    string(JSON count LENGTH "${commands}")
    set(command "")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON file GET "${commands}" ${index} file)
        string(JSON this GET "${commands}" ${index} command)
        string(FIND "${this}" "CMAKE_INTDIR=\\\"Release\\\"" release)
        if(file MATCHES "/src/main\\.cpp$" AND (NOT MULTI_CONFIG OR NOT release EQUAL -1))
            set(command "${this}")
        endif()
    endforeach()
    if(NOT command MATCHES "${wanted}" OR command MATCHES "${unwanted}")
        # The flags that tell, not the command: a build log's scanner takes
        # a compile command for one of the build's own, wherever it stands.
        string(REPLACE " " ";" flags "${command}")
        list(FILTER flags INCLUDE REGEX "^-(O[0-9s]?|g|DNDEBUG|fPIE|fPIC)$")
        list(JOIN flags " " flags)
        string(APPEND failures "${name} (CXXFLAGS ${cxxflags} ${ARGN}): src/main.cpp compiles "
            "with '${flags}', wanting /${wanted}/ and not /${unwanted}/\n")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# No flags and no build type: an optimised, position-independent build, not
# a static one.
configure(plain unset " -O3 -DNDEBUG (.* )?-fPIE " "^$")
# Where configuring failed, that failure, already noted, is the report.
if(EXISTS "${WORK}/plain/CMakeCache.txt")
    file(STRINGS "${WORK}/plain/CMakeCache.txt" static REGEX "^FORMAT_DEMO_STATIC:BOOL=")
    if(NOT static STREQUAL "FORMAT_DEMO_STATIC:BOOL=OFF")
        string(APPEND failures "plain: a fresh configure asks for a static link: ${static}\n")
    endif()
endif()
if(MULTI_CONFIG)
    # The builder's flags, then the configuration's; a build type means
    # nothing to such a generator.
    configure(builder-flags "-O2 -g" " -O2 -g (.* )?-O3 -DNDEBUG " "^$")
else()
    # The builder's flags, and no build type's after them.
    configure(builder-flags "-O2 -g" " -O2 -g " " -O3| -DNDEBUG")
    # As debhelper configures: build type None, the builder's flags alone.
    configure(build-type-none "-O1" " -O1 " " -O[023s]| -DNDEBUG" -DCMAKE_BUILD_TYPE=None)
    # A build type asked for is honoured over the default.
    configure(build-type-debug unset " -g " " -O[123s]| -DNDEBUG" -DCMAKE_BUILD_TYPE=Debug)
endif()

if(failures)
    check_failed("${failures}")
endif()
check_held("the builder's flags win, and a plain build is optimised and position-independent")
