# Strict warnings as an interface target, so each target opts in by linking.
add_library(format_demo_warnings INTERFACE)

target_compile_options(format_demo_warnings INTERFACE
    -Wall
    -Wextra
    -Wpedantic
    -Wconversion
    -Wsign-conversion
    -Wshadow
    $<$<BOOL:${FORMAT_DEMO_WARNINGS_AS_ERRORS}>:-Werror>)
