// Over time on standard input: the lines come first, then the program waits
// for one integer; blanks do not end the wait, anything else does.

#include "case_name.hpp"
#include "expected_output.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <string>

namespace format_demo::test {
namespace {

TEST(WaitOnPipe, LinesArriveFirstAndBlanksKeepItWaiting)
{
    Program program({Stdin::Pipe, Stdout::Pipe, {}});
    const std::string lines = expected_output();

    EXPECT_EQ(program.read_output(lines.size()), lines);
    ASSERT_TRUE(program.waits_for_input());

    program.send(" \n\n\t\n   ");
    ASSERT_TRUE(program.waits_for_input()) << "blank input ended the wait";

    program.send("42\n");
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.rest_of_output(), "");
    EXPECT_EQ(program.errors(), "");
}

TEST(WaitOnPipe, FileHoldsTheLinesWhileTheProgramWaits)
{
    // A file is fully buffered: only the flush before the read puts the
    // lines there while the program still waits.
    Program program({Stdin::Pipe, Stdout::File, {}});

    ASSERT_TRUE(program.waits_for_input());
    EXPECT_EQ(program.rest_of_output(), expected_output());

    program.send("1\n");
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.rest_of_output(), expected_output());
}

struct EndCase {
    const char* name;
    std::string input; // sent while the pipe stays open, unless empty
};

class EndsTheWait : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndsTheWait, WithStatusZero)
{
    Program program({Stdin::Pipe, Stdout::Pipe, {}});
    const std::string lines = expected_output();
    ASSERT_EQ(program.read_output(lines.size()), lines);
    ASSERT_TRUE(program.waits_for_input());

    if (GetParam().input.empty()) {
        program.close_input();
    } else {
        program.send(GetParam().input);
    }

    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.rest_of_output(), "");
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(OpenPipe, EndsTheWait,
                         ::testing::Values(EndCase{"Number", "7\n"},
                                           EndCase{"SignedNumberAfterBlanks", "\n  +3\n"},
                                           EndCase{"Letter", "x"},
                                           EndCase{"NumberOutOfRange", "99999999999\n"},
                                           EndCase{"EndOfInput", ""}),
                         CaseName());

TEST(WaitOnTerminal, LinesShowFirstAndEmptyLinesKeepItWaiting)
{
    Program program({Stdin::Terminal, Stdout::Terminal, {}});
    const std::string lines = expected_output("\r\n");

    EXPECT_EQ(program.read_output(lines.size()), lines);
    ASSERT_TRUE(program.waits_for_input());

    program.send("\n   \n");
    ASSERT_EQ(program.read_output(7), "\r\n   \r\n"); // the terminal's echo
    ASSERT_TRUE(program.waits_for_input()) << "empty lines ended the wait";

    program.send("7\n");
    EXPECT_EQ(program.read_output(3), "7\r\n");
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.rest_of_output(), "");
    EXPECT_EQ(program.errors(), "");
}

TEST(WaitOnTerminal, EndOfFileKeyEndsIt)
{
    Program program({Stdin::Terminal, Stdout::Terminal, {}});
    const std::string lines = expected_output("\r\n");
    ASSERT_EQ(program.read_output(lines.size()), lines);
    ASSERT_TRUE(program.waits_for_input());

    program.send("\x04"); // Ctrl-D at the start of a line

    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.rest_of_output(), "");
    EXPECT_EQ(program.errors(), "");
}

} // namespace
} // namespace format_demo::test
