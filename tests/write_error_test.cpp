// When standard output cannot be written, the program still runs to its end,
// then says why on standard error, in one write, and exits 1. A closed pipe
// kills it with SIGPIPE as it would any filter.

#include "case_name.hpp"
#include "expected_output.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace format_demo::test {
namespace {

constexpr const char* kNoSpace = "format-demo: write error: No space left on device\n";
constexpr const char* kBadDescriptor = "format-demo: write error: Bad file descriptor\n";
constexpr const char* kTooLarge = "format-demo: write error: File too large\n";

struct WriteCase {
    const char* name;
    Stdin in;
    Stdout out;
    std::string input;
    std::vector<std::string> error_writes;
    Status status;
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

// Line 1 is flushed on its own, lines 2 to 4 only before the read: a file
// that takes line 1 and refuses the rest, as a disk that fills up mid-run
// does, fails the second write. Its reason must survive to the report,
// whatever the read then meets.
std::string line_one()
{
    return expected_lines().front() + '\n';
}

struct StdinCase {
    const char* name;
    Stdin in;
    std::string input;
};

class FileTooLargeAfterLineOne : public ::testing::TestWithParam<StdinCase> {};

TEST_P(FileTooLargeAfterLineOne, IsReportedAfterTheRun)
{
    const StdinCase& param = GetParam();
    const Outcome outcome = run({param.in, Stdout::File, {}, line_one().size()}, param.input);

    EXPECT_EQ(outcome.out, line_one());
    EXPECT_EQ(outcome.error_writes, std::vector<std::string>{kTooLarge});
    EXPECT_EQ(outcome.status, Status::exited(1));
}

INSTANTIATE_TEST_SUITE_P(Stdin, FileTooLargeAfterLineOne,
                         ::testing::Values(StdinCase{"AtItsEnd", Stdin::Null, ""},
                                           StdinCase{"NumberRead", Stdin::Pipe, "5\n"},
                                           StdinCase{"Closed", Stdin::Closed, ""}),
                         CaseName());

TEST(FileTooLargeAfterLineOne, StillWaitsForTheNumberBeforeReporting)
{
    Program program({Stdin::Pipe, Stdout::File, {}, line_one().size()});

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    EXPECT_EQ(program.output(), line_one());
    EXPECT_EQ(program.errors(), "");

    program.send("1\n");
    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.error_writes(), std::vector<std::string>{kTooLarge});
}

} // namespace
} // namespace format_demo::test
