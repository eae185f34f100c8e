# Runs the program the way a shell would, standard input at its end, and
# compares what it writes byte for byte. Needs nothing but CMake, so it runs
# wherever the program does: natively, or under a cross target's emulator.
#
#   cmake -DEXPECTED=<file> [-DLINE_BREAK=CRLF] [-DIGNORE_STDERR=ON]
#         -P check_output.cmake -- <emulator...> <program>
#       standard output must be EXPECTED's lines, each ended by LINE_BREAK
#       (LF unless CRLF), standard error empty, the status 0
#
#   cmake -DFULL_DEVICE_REPORT=<text> -P check_output.cmake -- <emulator...> <program>
#       with standard output on /dev/full, standard error must be the text
#       and a line break, the status 1

set(command "")
set(in_command OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(in_command)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(in_command ON)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "usage: cmake [-D...] -P check_output.cmake -- <command>")
endif()

get_filename_component(work "${CMAKE_CURRENT_BINARY_DIR}/check-output" ABSOLUTE)
file(MAKE_DIRECTORY "${work}")

if(DEFINED FULL_DEVICE_REPORT)
    set(stdout /dev/full)
    set(expected_stderr "${FULL_DEVICE_REPORT}\n")
    set(expected_status 1)
else()
    set(stdout "${work}/stdout")
    file(READ "${EXPECTED}" expected_stdout)
    if(LINE_BREAK STREQUAL "CRLF")
        string(REPLACE "\n" "\r\n" expected_stdout "${expected_stdout}")
    endif()
    file(WRITE "${work}/expected" "${expected_stdout}")
    set(expected_stderr "")
    set(expected_status 0)
endif()

execute_process(COMMAND ${command}
    INPUT_FILE /dev/null
    OUTPUT_FILE "${stdout}"
    ERROR_VARIABLE stderr
    RESULT_VARIABLE status)

set(failures "")
if(NOT status STREQUAL expected_status)
    string(APPEND failures "status: ${status}, expected ${expected_status}\n")
endif()
if(NOT IGNORE_STDERR AND NOT stderr STREQUAL expected_stderr)
    string(APPEND failures "standard error:\n[${stderr}]\nexpected:\n[${expected_stderr}]\n")
endif()
if(NOT DEFINED FULL_DEVICE_REPORT)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${work}/stdout" "${work}/expected"
        RESULT_VARIABLE differs)
    if(differs)
        file(READ "${work}/stdout" got)
        file(READ "${work}/stdout" got_hex HEX)
        file(READ "${work}/expected" want_hex HEX)
        string(APPEND failures "standard output:\n[${got}]\n"
            "in hex:\n${got_hex}\nexpected, in hex:\n${want_hex}\n")
    endif()
endif()

if(failures)
    list(JOIN command " " shown)
    message(FATAL_ERROR "${shown}:\n${failures}")
endif()
