# Renders a man page as man(1) shows it and fails on any warning from groff.
#   cmake -DMAN=<man> -DPAGE=<file> -P check_man_page.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
        ${MAN} --warnings -l -P cat "${PAGE}"
    OUTPUT_VARIABLE page
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR page STREQUAL "")
    message(FATAL_ERROR "man --warnings ${PAGE}: status ${status}\n${warnings}")
endif()
