// SPDX-License-Identifier: MIT
// Over time on standard input: the lines come first, then the program waits
// for one integer. Blanks do not end the wait, nor do digits or a sign that
// more digits may follow; the end of input or any other character does.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace format_demo::test {
namespace {

using WaitOnPipe = Watched<>;
using WaitOnTerminal = OnATerminal<Watched<>>;

TEST(Harness, SeesTheProgramWait)
{
    const auto& problem = watch_problem();
    ASSERT_FALSE(problem.has_value()) << *problem;

    Program program({Stdin::Pipe, Stdout::Pipe});
    EXPECT_EQ(program.next_event(), Event::WaitsForInput);
}

// A wiring the harness cannot watch is refused at once, with the reason,
// rather than left to run out its patience.
TEST(Harness, RefusesATerminalOnOneSideOnly)
{
    for (const Wiring& wiring :
         {Wiring{Stdin::Terminal, Stdout::Pipe}, Wiring{Stdin::Pipe, Stdout::Terminal}}) {
        try {
            const Program program(wiring);
            ADD_FAILURE() << "started " << wiring.in << " with " << wiring.out;
        } catch (const std::invalid_argument& refused) {
            EXPECT_NE(std::string(refused.what()).find("a terminal is served for both or neither"),
                      std::string::npos)
                << refused.what();
        }
    }
}

TEST_F(WaitOnPipe, LinesArriveFirstAndBlanksKeepItWaiting)
{
    Program program({Stdin::Pipe, Stdout::Pipe, {}});
    const std::string lines = expected_output();

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), lines);

    program.send(" \n\n\t\n   ");
    ASSERT_EQ(program.next_event(), Event::WaitsForInput) << "blank input ended the wait";

    program.send("42\n");
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), lines);
    EXPECT_EQ(program.errors(), "");
}

TEST_F(WaitOnPipe, FileHoldsTheLinesWhileTheProgramWaits)
{
    // A file is fully buffered: the lines must have been flushed by the
    // time the program waits, so that a user who looks then sees them.
    Program program({Stdin::Pipe, Stdout::File, {}});

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), expected_output());

    program.send("1\n");
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), expected_output());
}

struct EndCase {
    const char* name;
    std::string input; // sent while the pipe stays open, unless empty

    friend std::ostream& operator<<(std::ostream& os, const EndCase& test_case)
    {
        return os << test_case.name << ": "
                  << (test_case.input.empty() ? "input closed"
                                              : ::testing::PrintToString(test_case.input));
    }
};

class EndsTheWait : public Watched<::testing::TestWithParam<EndCase>> {};

void send_or_close(Program& program, const std::string& input)
{
    if (input.empty()) {
        program.close_input();
    } else {
        program.send(input);
    }
}

TEST_P(EndsTheWait, WithStatusZero)
{
    Program program({Stdin::Pipe, Stdout::Pipe, {}});
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), expected_output());

    send_or_close(program, GetParam().input);

    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), expected_output());
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(OpenPipe, EndsTheWait,
                         ::testing::Values(EndCase{"Number", "7\n"},
                                           EndCase{"SignedNumberAfterBlanks", "\n  +3\n"},
                                           EndCase{"Letter", "x"},
                                           EndCase{"NumberOutOfRange", "99999999999\n"},
                                           EndCase{"EndOfInput", ""}),
                         CaseName());

// What is read is one int: the start of a number keeps it waiting, since
// more digits may follow, and the first character that cannot continue an
// int ends it. Each row's ending would not end some other read.
struct IntCase {
    const char* name;
    std::string start;  // keeps an int read waiting
    std::string ending; // ends it

    friend std::ostream& operator<<(std::ostream& os, const IntCase& test_case)
    {
        return os << test_case.name << ": " << ::testing::PrintToString(test_case.start) << " then "
                  << ::testing::PrintToString(test_case.ending);
    }
};

class ReadsAnInt : public Watched<::testing::TestWithParam<IntCase>> {};

TEST_P(ReadsAnInt, WaitsThroughItsDigitsAndEndsOnTheFirstOther)
{
    const IntCase& param = GetParam();
    Program program({Stdin::Pipe, Stdout::Pipe, {}});
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);

    program.send(param.start);
    ASSERT_EQ(program.next_event(), Event::WaitsForInput) << "'" << param.start << "' ended it";

    program.send(param.ending);
    ASSERT_EQ(program.next_event(), Event::Ended) << "'" << param.ending << "' did not end it";
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), expected_output());
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    OpenPipe, ReadsAnInt,
    ::testing::Values(
        // A character read ends on the first digit of every row.
        IntCase{"PointAfterDigits", "12", "."},    // a floating-point read waits for more
        IntCase{"ExponentAfterDigits", "12", "e"}, // as does a floating-point or hex read
        IntCase{"LetterAfterDigits", "12", "x"},   // a word or line read waits for a blank
        IntCase{"BlankAfterDigits", "12", " "},    // a line read waits for its end
        IntCase{"LetterAfterSign", "-", "x"},      // a sign alone is no number yet
        IntCase{"Nine", "9", " "},                 // an octal read ends on the 9
        IntCase{"NineAfterOne", "19", " "},        // as it does here
        IntCase{"NineAfterZero", "09", " "},       // and here
        IntCase{"HexPrefix", "0", "x"}),           // a hex or prefixed-base read goes on
    CaseName());

TEST_F(WaitOnTerminal, LinesShowFirstAndEmptyLinesKeepItWaiting)
{
    Program program({Stdin::Terminal, Stdout::Terminal, {}});
    const std::string lines = expected_output("\r\n");

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), lines);

    program.send("\n   \n");
    const std::string echoed = lines + "\r\n   \r\n"; // the terminal's echo
    ASSERT_EQ(program.await_output(echoed), echoed);
    ASSERT_EQ(program.next_event(), Event::WaitsForInput) << "empty lines ended the wait";

    program.send("7\n");
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), echoed + "7\r\n");
    EXPECT_EQ(program.errors(), "");
}

TEST_F(WaitOnTerminal, EndOfFileKeyEndsIt)
{
    Program program({Stdin::Terminal, Stdout::Terminal, {}});
    const std::string lines = expected_output("\r\n");
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), lines);

    program.send("\x04"); // Ctrl-D at the start of a line

    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), lines);
    EXPECT_EQ(program.errors(), "");
}

// A number typed before the program starts is taken by its read, as a user
// who types ahead expects.
TEST_F(WaitOnTerminal, NumberTypedAheadEndsIt)
{
    Wiring wiring{Stdin::Terminal, Stdout::Terminal};
    wiring.typed_ahead = "7\n";
    Program program(wiring);

    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.output(), "7\r\n" + expected_output("\r\n")); // the echo came first
    EXPECT_EQ(program.errors(), "");
}

} // namespace
} // namespace format_demo::test
