# SPDX-License-Identifier: MIT
# Makes the start-up ordering from this build's PROGRAM, in this run, and
# compares it with the one committed, order and all, and says what differs
# and how to renew it. It only warns: a list gone stale costs start-up time,
# never a wrong result (lld leaves out a name the program lacks), and a C
# library updated on a fresh machine must not stop an unrelated change. It
# fails where it cannot make the list, and where it is handed one (MADE):
# a list not made here would compare anything with anything.
#   cmake -DCOMMITTED=<file> -DPROGRAM=<program> -DWORK=<folder> -DBASH=<bash>
#         -DNM=<nm> -DREADELF=<readelf> -P compare_startup_order.cmake

if(DEFINED MADE)
    message(FATAL_ERROR "start-up order: compare_startup_order.cmake makes the list itself, in "
        "this run, and is handed a list (MADE=${MADE})")
endif()
get_filename_component(name "${COMMITTED}" NAME)
set(MADE "${WORK}/${name}")
file(REMOVE "${MADE}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env NM=${NM} READELF=${READELF}
        ${BASH} ${CMAKE_CURRENT_LIST_DIR}/startup-order.sh ${PROGRAM} ${MADE}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${MADE}")
    message(FATAL_ERROR "start-up order: startup-order.sh could not make the list from "
        "${PROGRAM} (${status})")
endif()
file(STRINGS "${COMMITTED}" committed REGEX "^[^#]")
file(STRINGS "${MADE}" made REGEX "^[^#]")
file(READ "${COMMITTED}" committed_text)
file(READ "${MADE}" made_text)
if(committed_text STREQUAL made_text)
    message(STATUS "start-up order: ${COMMITTED} is the list this build makes")
    return()
endif()
set(gone ${committed})
list(REMOVE_ITEM gone ${made})
set(new ${made})
list(REMOVE_ITEM new ${committed})
if(gone STREQUAL "" AND new STREQUAL "")
    message(WARNING "start-up order: ${COMMITTED} lists the symbols this build uses, but not "
        "in the order it first uses them now.\n"
        "Renew it with: cmake --build --preset bench --target startup-order")
    return()
endif()
list(LENGTH gone gone_count)
list(LENGTH new new_count)
list(JOIN gone "\n  " gone_shown)
list(JOIN new "\n  " new_shown)
message(WARNING "start-up order: ${COMMITTED} differs from the list this build makes: "
    "${gone_count} listed that are no longer used, ${new_count} used that are not listed.\n"
    "No longer used:\n  ${gone_shown}\nNot listed:\n  ${new_shown}\n"
    "Renew it with: cmake --build --preset bench --target startup-order")
