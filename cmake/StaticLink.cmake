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

    if(NOT DEFINED FORMAT_DEMO_CAN_LINK_STATIC)
        list(JOIN ARGN " " CMAKE_REQUIRED_FLAGS)
        set(CMAKE_REQUIRED_LINK_OPTIONS -static)
        set(CMAKE_REQUIRED_QUIET ON)
        check_cxx_source_compiles([[
            #include <iostream>
            int main() { std::cout << 1.5F << std::endl; }
        ]] FORMAT_DEMO_CAN_LINK_STATIC)
        if(NOT FORMAT_DEMO_CAN_LINK_STATIC)
            message(STATUS "format-demo: this toolchain cannot link statically; linking the ordinary way")
        endif()
    endif()

    if(FORMAT_DEMO_CAN_LINK_STATIC)
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()
