# Strict warnings as an interface target, so each target opts in by linking.
add_library(format_demo_warnings INTERFACE)

target_compile_options(format_demo_warnings INTERFACE
    -Wall
    -Wextra
    -Wpedantic
    -Wconversion
    -Wsign-conversion
    -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    $<$<BOOL:${FORMAT_DEMO_WARNINGS_AS_ERRORS}>:-Werror>)
