// SPDX-License-Identifier: MIT
// When standard output cannot be written, the program still runs to its end,
// then says why on standard error, in one write, and exits 1. A closed pipe
// kills it with SIGPIPE as it would any filter.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace format_demo::test {
namespace {

struct WriteCase {
    const char* name;
    Stdin in;
    Stdout out;
    std::string input;
    std::vector<std::string> error_writes;
    Status status;

    friend std::ostream& operator<<(std::ostream& os, const WriteCase& test_case)
    {
        return os << test_case.name << ": " << test_case.in << ", input "
                  << ::testing::PrintToString(test_case.input) << ", " << test_case.out;
    }
};

class WriteFailure : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailure, IsReportedAfterTheRun)
{
    const WriteCase& param = GetParam();
    const Outcome outcome = run({param.in, param.out}, param.input);

    EXPECT_EQ(outcome.error_writes, param.error_writes);
    EXPECT_EQ(outcome.status, param.status);
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, WriteFailure,
    ::testing::Values(
        WriteCase{"FullDevice", Stdin::Null, Stdout::Full, "", {kNoSpace}, Status::exited(1)},
        WriteCase{"FullDeviceWithNumberRead",
                  Stdin::Pipe,
                  Stdout::Full,
                  "5\n",
                  {kNoSpace},
                  Status::exited(1)},
        // A failed read of a closed stdin must not replace the reason.
        WriteCase{"FullDeviceWithStdinClosed",
                  Stdin::Closed,
                  Stdout::Full,
                  "",
                  {kNoSpace},
                  Status::exited(1)},
        WriteCase{"Closed", Stdin::Null, Stdout::Closed, "", {kBadDescriptor}, Status::exited(1)},
        WriteCase{"ClosedWithNonNumericInput",
                  Stdin::Pipe,
                  Stdout::Closed,
                  "abc",
                  {kBadDescriptor},
                  Status::exited(1)},
        WriteCase{"PipeWithNoReader",
                  Stdin::Null,
                  Stdout::BrokenPipe,
                  "",
                  {},
                  Status::signalled(SIGPIPE)}),
    CaseName());

// A file that takes line 1 and refuses the rest, as a disk that fills up
// mid-run does, fails the writes after it. Their reason must survive to the
// report, whatever the read then meets.
Wiring file_taking_line_one(Stdin input)
{
    Wiring wiring{input, Stdout::File};
    wiring.file_size_limit = first_lines(1).size();
    return wiring;
}

struct StdinCase {
    const char* name;
    Stdin in;
    std::string input;

    friend std::ostream& operator<<(std::ostream& os, const StdinCase& test_case)
    {
        return os << test_case.name << ": " << test_case.in << ", input "
                  << ::testing::PrintToString(test_case.input);
    }
};

class FileTooLargeAfterLineOne : public ::testing::TestWithParam<StdinCase> {};

TEST_P(FileTooLargeAfterLineOne, IsReportedAfterTheRun)
{
    const StdinCase& param = GetParam();
    const Outcome outcome = run(file_taking_line_one(param.in), param.input);

    EXPECT_EQ(outcome.out, first_lines(1));
    EXPECT_EQ(outcome.error_writes, std::vector<std::string>{kTooLarge});
    EXPECT_EQ(outcome.status, Status::exited(1));
}

INSTANTIATE_TEST_SUITE_P(Stdin, FileTooLargeAfterLineOne,
                         ::testing::Values(StdinCase{"AtItsEnd", Stdin::Null, ""},
                                           StdinCase{"NumberRead", Stdin::Pipe, "5\n"},
                                           StdinCase{"Closed", Stdin::Closed, ""}),
                         CaseName());

using FileTooLargeWhileWaiting = Watched<>;

TEST_F(FileTooLargeWhileWaiting, StillWaitsForTheNumberBeforeReporting)
{
    Program program(file_taking_line_one(Stdin::Pipe));

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), first_lines(1));
    EXPECT_EQ(program.errors(), "");

    program.send("1\n");
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.error_writes(), std::vector<std::string>{kTooLarge});
}

// Where SIGXFSZ keeps its default action, as from a shell, the kernel ends
// the program at the limit, as it ends any program; it has no say.
TEST(FileTooLargeAtDefaultSignal, EndsTheProgramWithSigxfsz)
{
    Wiring wiring = file_taking_line_one(Stdin::Null);
    wiring.sigxfsz_ignored = false;
    const Outcome outcome = run(wiring);

    EXPECT_EQ(outcome.status, Status::signalled(SIGXFSZ));
    EXPECT_EQ(outcome.out, first_lines(1));
    EXPECT_EQ(outcome.err, "");
}

// With SIGPIPE ignored, a pipe whose reader has gone is a write error like
// any other.
TEST(PipeWithNoReaderAndSigpipeIgnored, IsReportedAsBrokenPipe)
{
    Wiring wiring{Stdin::Null, Stdout::BrokenPipe};
    wiring.sigpipe_ignored = true;
    const Outcome outcome = run(wiring);

    EXPECT_EQ(outcome.status, Status::exited(1));
    EXPECT_EQ(outcome.error_writes, std::vector<std::string>{kBrokenPipe});
}

// On a terminal standard output is line-buffered: each line goes out as it
// is written, and the C library keeps a failed write only in its own error
// flag. The launcher fails the program's writes after the first `allowed`,
// as a terminal whose other side went away does where SIGHUP does not end
// the program first (signal_test.cpp hangs a real one up), at a set write,
// not at a moment that could race with the program.
struct TerminalCase {
    const char* name;
    std::size_t allowed; // writes let through, one line each

    friend std::ostream& operator<<(std::ostream& os, const TerminalCase& test_case)
    {
        return os << test_case.name << ": writes to a terminal failing with EIO after "
                  << test_case.allowed;
    }
};

class TerminalGoneAway : public OnATerminal<FailingWrites<::testing::TestWithParam<TerminalCase>>> {
};

TEST_P(TerminalGoneAway, IsReportedAfterTheRun)
{
    const TerminalCase& param = GetParam();
    Wiring wiring{Stdin::Terminal, Stdout::Terminal};
    wiring.launcher = {FORMAT_DEMO_FAIL_WRITES, std::to_string(param.allowed)};
    Program program(wiring);

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), first_lines(param.allowed, "\r\n"));
    EXPECT_EQ(program.errors(), "");

    program.send("\x04"); // Ctrl-D
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.error_writes(), std::vector<std::string>{kInputOutput});
}

// With standard error on standard output's socket, as `2>&1` puts it, the
// report comes after every line written: here line 1, the one write the
// launcher lets through.
using ReportOnTheSameSocket = FailingWrites<>;

TEST_F(ReportOnTheSameSocket, ComesAfterTheLinesWritten)
{
    Wiring wiring{Stdin::Null, Stdout::Socket};
    wiring.stderr_on_stdout = true;
    wiring.launcher = {FORMAT_DEMO_FAIL_WRITES, "1"};
    Program program(wiring);

    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.output_writes(), (std::vector<std::string>{first_lines(1), kInputOutput}));
}

INSTANTIATE_TEST_SUITE_P(Stdout, TerminalGoneAway,
                         ::testing::Values(TerminalCase{"FromLineOne", 0},
                                           TerminalCase{"AfterLineOne", 1},
                                           TerminalCase{"AfterLineThree", 3}),
                         CaseName());

} // namespace
} // namespace format_demo::test
