// SPDX-License-Identifier: MIT
// Whatever standard input holds, or lacks, the output is the same four lines
// and the program ends with status 0.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace format_demo::test {
namespace {

struct InputCase {
    const char* name;
    Stdin in;
    std::string input;
    std::vector<std::string> args;

    friend std::ostream& operator<<(std::ostream& os, const InputCase& test_case)
    {
        os << test_case.name << ": " << test_case.in << ", input "
           << ::testing::PrintToString(test_case.input);
        if (!test_case.args.empty()) {
            os << ", arguments " << ::testing::PrintToString(test_case.args);
        }
        return os;
    }
};

class EndsOnAnyInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(EndsOnAnyInput, WritesTheFourLinesAndExitsZero)
{
    const InputCase& param = GetParam();
    const Outcome outcome = run({param.in, Stdout::Pipe, param.args}, param.input);

    EXPECT_EQ(outcome.out, expected_output());
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, Status::exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Stdin, EndsOnAnyInput,
    ::testing::Values(InputCase{"AtItsEnd", Stdin::Null, "", {}},
                      InputCase{"Closed", Stdin::Closed, "", {}},
                      InputCase{"EmptyPipe", Stdin::Pipe, "", {}},
                      InputCase{"Number", Stdin::Pipe, "42\n", {}},
                      InputCase{"NegativeNumber", Stdin::Pipe, "-2147483648\n", {}},
                      InputCase{"NumberWithoutLineBreak", Stdin::Pipe, "7", {}},
                      InputCase{"BlanksBeforeNumber", Stdin::Pipe, " \n\t\n\n  5\n", {}},
                      InputCase{"OnlyBlanks", Stdin::Pipe, " \n\n\t \n", {}},
                      InputCase{"NonNumeric", Stdin::Pipe, "abc\n", {}},
                      InputCase{"SignAlone", Stdin::Pipe, "-\n", {}},
                      InputCase{"AboveIntRange", Stdin::Pipe, "2147483648\n", {}},
                      InputCase{"BelowIntRange", Stdin::Pipe, "-2147483649\n", {}},
                      InputCase{"ManyDigits", Stdin::Pipe, std::string(10000, '9'), {}},
                      InputCase{"MoreThanOneNumber", Stdin::Pipe, "1 2 3\nleft unread\n", {}},
                      InputCase{"BinaryBytes", Stdin::Pipe, std::string("\0\xff\x01\n", 4), {}},
                      InputCase{"ArgumentsIgnored", Stdin::Null, "", {"--help", "-x", "file"}}),
    CaseName());

// Where standard output is not a terminal, line 1 goes out on its own, flushed
// by its endl, and lines 2 to 4 together at the flush before the read: a
// reader such as `head -n 1` has line 1 before the rest is written.
TEST(Stdout, NotATerminalTakesLineOneThenTheRestInOneWrite)
{
    Program program({Stdin::Null, Stdout::Socket});
    const std::string line_one = first_lines(1);

    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output_writes(),
              (std::vector<std::string>{line_one, expected_output().substr(line_one.size())}));
}

TEST(Stdout, ToAFileHoldsExactlyTheFourLines)
{
    Program program({Stdin::Null, Stdout::File, {}});

    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), expected_output());
    EXPECT_EQ(program.errors(), "");
}

} // namespace
} // namespace format_demo::test
