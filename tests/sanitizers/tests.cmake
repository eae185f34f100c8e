# SPDX-License-Identifier: MIT
# The sanitizers shown to find what they are for: a leak, and undefined
# behaviour, which must end the run. Built for the analysers as well, which
# see every source.
if(FORMAT_DEMO_SANITIZE OR FORMAT_DEMO_STATIC_ANALYSIS)
    foreach(canary leak undefined)
        add_executable(${canary}-canary sanitizers/${canary}_canary.cpp)
        target_compile_features(${canary}-canary PRIVATE cxx_std_17)
        set_target_properties(${canary}-canary PROPERTIES POSITION_INDEPENDENT_CODE ${test_pie})
        target_link_libraries(${canary}-canary PRIVATE format_demo_sanitizers)
        format_demo_analyse(${canary}-canary)
    endforeach()
endif()
if(FORMAT_DEMO_SANITIZE)
    # The leak check on, whatever the user's ASAN_OPTIONS say.
    add_control(sanitizer-reports-leaks build "LeakSanitizer: detected memory leaks"
        ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 $<TARGET_FILE:leak-canary>)
    add_control(sanitizer-ends-on-undefined-behaviour build "runtime error: signed integer overflow"
        $<TARGET_FILE:undefined-canary>)
    test_properties(sanitizer-ends-on-undefined-behaviour PROPERTIES
        FAIL_REGULAR_EXPRESSION "went on after the overflow")
else()
    left_out_for(build "FORMAT_DEMO_SANITIZE is off" sanitizer-reports-leaks
        sanitizer-ends-on-undefined-behaviour)
endif()
