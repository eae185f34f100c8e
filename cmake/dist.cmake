# SPDX-License-Identifier: MIT
# The source tarball of a release: the files of the commit checked out, as
# git keeps them, under one folder named for the release, so nothing that
# lies in the tree untracked (a build, an editor's files) goes in. git
# archive stamps every file with the commit's time and writes them in the
# commit's order, so the same commit gives the same bytes.
#   cmake -DSOURCE=<tree> -DNAME=<name-version> -DOUTPUT=<folder> -P dist.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)

find_program(GIT git)
if(NOT GIT)
    format_demo_package(/usr/bin/git package)
    message(FATAL_ERROR "dist: a tarball is made with git, which is not here "
        "(Debian: apt-get install ${package})")
elseif(NOT EXISTS "${SOURCE}/.git")
    message(FATAL_ERROR "dist: a tarball is made from a git checkout, which ${SOURCE} is not")
endif()
# The repository is SOURCE's own, whatever git(1)'s variables in the
# environment would point it at.
set(GIT ${CMAKE_COMMAND} -E env --unset=GIT_DIR --unset=GIT_WORK_TREE --unset=GIT_INDEX_FILE
    --unset=GIT_OBJECT_DIRECTORY "${GIT}")
execute_process(COMMAND ${GIT} -C "${SOURCE}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: git status failed in ${SOURCE}")
endif()
if(changed)
    message(WARNING "dist: changes not committed are not in the tarball:\n${changed}")
endif()

set(tarball "${OUTPUT}/${NAME}.tar.gz")
execute_process(
    COMMAND ${GIT} -C "${SOURCE}" archive --format=tar.gz --prefix=${NAME}/
        --output=${tarball} HEAD
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: git archive failed")
endif()
file(SHA256 "${tarball}" sum)
file(WRITE "${tarball}.sha256" "${sum}  ${NAME}.tar.gz\n")
message(STATUS "dist: ${tarball}\n   SHA-256 ${sum} (in ${NAME}.tar.gz.sha256)")
