// SPDX-License-Identifier: MIT
// The suite's entry: GoogleTest's own, after a line that names the program
// the cases run, the build's own or the one FORMAT_DEMO_PROGRAM names, so
// that every run's output says it, one that fails or times out too.
#include "harness/process.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    // Not in a listing, which ctest reads for the cases' names.
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): argv is a C array
        listing = listing || std::string_view(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    }
    if (!listing) {
        std::cout << "the program under test: " << format_demo::test::program_under_test()
                  << std::endl;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
