# SPDX-License-Identifier: MIT
# Start-up is nearly all of this program's run time, and with a shared C++
# library most of it goes to the dynamic loader: a static link where the
# toolchain can, and, with lld, the functions and data used at start-up laid
# out together. Otherwise the program is an ordinary position-independent
# executable. Either way unused sections are dropped.
#
#   format_demo_link_for_startup(<target> [STATIC] [STARTUP_ORDER <file>] [FLAGS <flag>...])
#
# FLAGS are those the target is compiled and linked with that change what a
# static link needs, such as -stdlib=libc++.

include(CheckCXXSourceCompiles)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# Whether a program links with these options, asked once for each set.
function(format_demo_links_with result)
    string(MAKE_C_IDENTIFIER "FORMAT_DEMO_LINKS_WITH ${ARGN}" cached)
    if(NOT DEFINED ${cached})
        set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_source_compiles([[
            #include <iostream>
            int main() { std::cout << 1.5F << std::endl; }
        ]] ${cached})
    endif()
    set(${result} ${${cached}} PARENT_SCOPE)
endfunction()

# Which C++ library a program compiled and linked with these flags is built
# on, libc++ or libstdc++, in <result>; empty where it is neither, or where
# no program builds. Only an answer is kept, so that a library installed
# after a failure is found when configuring again.
function(format_demo_cxx_library result)
    set(candidates libstdc++ libc++)
    if("-stdlib=libc++" IN_LIST ARGN)
        set(candidates libc++ libstdc++)
    endif()
    set(macro_libc++ _LIBCPP_VERSION)
    set(macro_libstdc++ __GLIBCXX__)
    list(JOIN ARGN " " CMAKE_REQUIRED_FLAGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
    set(CMAKE_REQUIRED_QUIET ON)
    foreach(library IN LISTS candidates)
        string(MAKE_C_IDENTIFIER "FORMAT_DEMO_ON_${library} ${ARGN}" cached)
        check_cxx_source_compiles("
            #include <iostream>
            #ifndef ${macro_${library}}
            #error not ${library}
            #endif
            int main() { std::cout << 1.5F << std::endl; }
        " ${cached})
        if(${cached})
            set(${result} ${library} PARENT_SCOPE)
            return()
        endif()
        unset(${cached} CACHE)
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()

function(format_demo_link_for_startup target)
    cmake_parse_arguments(PARSE_ARGV 1 lean "STATIC" "STARTUP_ORDER" "FLAGS")
    set(gnu_like OFF)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set(gnu_like ON)
        target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
        target_link_options(${target} PRIVATE LINKER:--gc-sections)
    endif()

    set(static OFF)
    if(lean_STATIC AND FORMAT_DEMO_STATIC_PROBLEM)
        # A toolchain file knows better than a link check: set there.
        message(STATUS "format-demo: not linking statically: ${FORMAT_DEMO_STATIC_PROBLEM}")
        set(lean_STATIC OFF)
    elseif(lean_STATIC AND gnu_like)
        # The compile flags go in too, so that turning one on in an existing
        # build asks again instead of trusting the old answer.
        set(CMAKE_REQUIRED_FLAGS "${lean_FLAGS}")
        format_demo_links_with(static ${lean_FLAGS} -static)
        if(static)
            target_link_options(${target} PRIVATE -static)
        endif()
    endif()
    if(lean_STATIC AND NOT static)
        message(STATUS "format-demo: this toolchain cannot link statically; linking the ordinary way")
    endif()
    # What the platform test holds the built program's ELF headers to.
    set_target_properties(${target} PROPERTIES FORMAT_DEMO_LINKED_STATICALLY ${static})

    # The static executable is not position-independent: -static-pie costs
    # start-up, which is this program's speed (bench/README.md), and the
    # ordinary build is the one that keeps the image's ASLR.
    if(NOT static)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()

    # The functions and data a run uses are scattered over the C++
    # library's; laid out together, a start-up maps fewer pages. Only lld
    # takes an ordering of symbols; a name the program no longer has is left
    # out without a word, and the benchmark counts how many were placed.
    if(lean_STARTUP_ORDER AND gnu_like)
        set(CMAKE_REQUIRED_FLAGS "${lean_FLAGS}")
        set(ordered_link
            -fuse-ld=lld
            LINKER:--symbol-ordering-file=${lean_STARTUP_ORDER}
            LINKER:--no-warn-symbol-ordering)
        set(lld_check ${lean_FLAGS} -fuse-ld=lld)
        if(static)
            list(APPEND lld_check -static)
        endif()
        format_demo_links_with(lld ${lld_check})
        if(lld)
            target_link_options(${target} PRIVATE ${ordered_link})
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${lean_STARTUP_ORDER})
            # What the startup-order test holds to the library linked in.
            set_target_properties(${target} PROPERTIES
                FORMAT_DEMO_STARTUP_ORDER_FILE ${lean_STARTUP_ORDER})
        else()
            format_demo_package(/usr/bin/ld.lld package)
            message(STATUS "format-demo: no lld found (Debian: apt-get install ${package}); "
                "linking the ordinary way, without the start-up ordering")
        endif()
    endif()
endfunction()
