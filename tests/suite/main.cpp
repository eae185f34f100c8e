// SPDX-License-Identifier: MIT
// The suite's entry: GoogleTest's own, and a case that fails says which
// program it ran, the build's own or the one FORMAT_DEMO_PROGRAM names.
#include "harness/process.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace {

class NamesTheProgram : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (info.result() != nullptr && info.result()->Failed()) {
            std::cout << "the program run: " << format_demo::test::program_under_test() << "\n";
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // After the result printer, so that the line follows a failure's own.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the listeners take ownership
    ::testing::UnitTest::GetInstance()->listeners().Append(new NamesTheProgram);
    return RUN_ALL_TESTS();
}
