# Start-up is nearly all of this program's run time, and with a shared C++
# library most of it goes to the dynamic loader: link statically where the
# toolchain can, and drop unused sections to keep the binary lean.
#
#   format_demo_link_lean(<target> [<flag>...])
#
# The flags are those the target is compiled and linked with that change
# what a static link needs, such as -stdlib=libc++.

include(CheckCXXSourceCompiles)

function(format_demo_link_lean target)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    target_link_options(${target} PRIVATE LINKER:--gc-sections)

    if(NOT FORMAT_DEMO_STATIC)
        return()
    endif()

    # One cached answer for each set of flags, so that turning one on in an
    # existing build asks again instead of trusting the old answer.
    string(MAKE_C_IDENTIFIER "FORMAT_DEMO_CAN_LINK_STATIC ${ARGN}" can_link_static)
    if(NOT DEFINED ${can_link_static})
        list(JOIN ARGN " " CMAKE_REQUIRED_FLAGS)
        set(CMAKE_REQUIRED_LINK_OPTIONS -static)
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_source_compiles([[
            #include <iostream>
            int main() { std::cout << 1.5F << std::endl; }
        ]] ${can_link_static})
        if(NOT ${can_link_static})
            message(STATUS "format-demo: this toolchain cannot link statically; linking the ordinary way")
        endif()
    endif()

    if(${can_link_static})
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()
