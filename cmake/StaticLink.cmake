# SPDX-License-Identifier: MIT
# Start-up is nearly all of this program's run time, and with a shared C++
# library most of it goes to the dynamic loader: FORMAT_DEMO_STATIC links
# statically where the toolchain can. Otherwise the program is an ordinary
# position-independent executable. Either way unused sections are dropped.
#
#   format_demo_link_lean(<target> [<flag>...])
#
# The flags are those the target is compiled and linked with that change
# what a static link needs, such as -stdlib=libc++.

include(CheckCXXSourceCompiles)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

function(format_demo_link_lean target)
    set(gnu_like OFF)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set(gnu_like ON)
        target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
        target_link_options(${target} PRIVATE LINKER:--gc-sections)
    endif()

    set(static OFF)
    if(FORMAT_DEMO_STATIC AND MSVC)
        set(static ON) # the C and C++ runtimes, statically; untested here
        set_target_properties(${target} PROPERTIES
            MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    elseif(FORMAT_DEMO_STATIC AND gnu_like)
        # One cached answer for each set of flags, so that turning one on in
        # an existing build asks again instead of trusting the old answer.
        string(MAKE_C_IDENTIFIER "FORMAT_DEMO_CAN_LINK_STATIC ${ARGN}" can_link_static)
        if(NOT DEFINED ${can_link_static})
            list(JOIN ARGN " " CMAKE_REQUIRED_FLAGS)
            set(CMAKE_REQUIRED_LINK_OPTIONS -static)
            set(CMAKE_REQUIRED_QUIET ON)
            check_cxx_source_compiles([[
                #include <iostream>
                int main() { std::cout << 1.5F << std::endl; }
            ]] ${can_link_static})
        endif()
        if(${can_link_static})
            set(static ON)
            target_link_options(${target} PRIVATE -static)
        endif()
    endif()
    if(FORMAT_DEMO_STATIC AND NOT static)
        message(STATUS "format-demo: this toolchain cannot link statically; linking the ordinary way")
    endif()

    # The static executable is not position-independent. -static-pie would
    # keep the image's ASLR, for about 4% more wall time than the static
    # link (0.02 ms) and a third more instructions (161k against 119k, GCC
    # 12 on x86-64), where the static link saves about 0.9 ms over the
    # dynamic one: start-up is this program's speed, so the static link
    # stays as it is, and the ordinary build is the one with ASLR.
    if(NOT static)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
endfunction()
