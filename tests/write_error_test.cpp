// When standard output cannot be written, the program still runs to its end,
// then says why on standard error and exits 1. A closed pipe kills it with
// SIGPIPE as it would any filter.

#include "case_name.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <string>

namespace format_demo::test {
namespace {

constexpr const char* kNoSpace = "format-demo: write error: No space left on device\n";
constexpr const char* kBadDescriptor = "format-demo: write error: Bad file descriptor\n";

struct WriteCase {
    const char* name;
    Stdin in;
    Stdout out;
    std::string input;
    std::string err;
    Status status;
};

class WriteFailure : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailure, IsReportedAfterTheRun)
{
    const WriteCase& param = GetParam();
    const Outcome outcome = run({param.in, param.out, {}}, param.input);

    EXPECT_EQ(outcome.err, param.err);
    EXPECT_EQ(outcome.status, param.status);
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, WriteFailure,
    ::testing::Values(
        WriteCase{"FullDevice", Stdin::Null, Stdout::Full, "", kNoSpace, Status::exited(1)},
        WriteCase{"FullDeviceWithNumberRead", Stdin::Pipe, Stdout::Full, "5\n", kNoSpace,
                  Status::exited(1)},
        // A failed read of a closed stdin must not replace the reason.
        WriteCase{"FullDeviceWithStdinClosed", Stdin::Closed, Stdout::Full, "", kNoSpace,
                  Status::exited(1)},
        WriteCase{"Closed", Stdin::Null, Stdout::Closed, "", kBadDescriptor, Status::exited(1)},
        WriteCase{"ClosedWithNonNumericInput", Stdin::Pipe, Stdout::Closed, "abc", kBadDescriptor,
                  Status::exited(1)},
        WriteCase{"PipeWithNoReader", Stdin::Null, Stdout::BrokenPipe, "", "",
                  Status::signalled(SIGPIPE)}),
    CaseName());

TEST(WriteFailure, StillWaitsForTheNumberBeforeReporting)
{
    Program program({Stdin::Pipe, Stdout::Full, {}});

    ASSERT_TRUE(program.waits_for_input());
    EXPECT_EQ(program.errors_so_far(), "");

    program.send("1\n");
    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.errors(), kNoSpace);
}

} // namespace
} // namespace format_demo::test
