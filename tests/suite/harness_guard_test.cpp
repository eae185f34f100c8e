// SPDX-License-Identifier: MIT
// Each guard the harness has against seeing a wait for input that is not
// there, shown necessary: a stand-in for the program
// (fixtures/misleading_reader.c) makes the state that guard is for, and the
// test fails at once where the guard is switched off (the negative controls
// in CMakeLists.txt). The held write's guard has its own test in
// signal_test.cpp, a let-through made slow.

#include "harness/process.hpp"
#include "skips.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace format_demo::test {
namespace {

struct GuardCase {
    const char* name;
    const char* mode;

    friend std::ostream& operator<<(std::ostream& os, const GuardCase& test_case)
    {
        return os << test_case.name << ": misleading-reader " << test_case.mode;
    }
};

class Guard : public Watched<::testing::TestWithParam<GuardCase>> {};

TEST_P(Guard, SeesAWaitOnlyWhereThereIsOne)
{
    Wiring wiring{Stdin::Pipe, Stdout::Pipe};
    wiring.launcher = {FORMAT_DEMO_MISLEADING_READER, GetParam().mode};
    Program program(wiring);

    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), "ready\n") << "the harness saw a wait before there was one";

    program.send("12\n");
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), "ready\ntook 12\n")
        << "the harness saw a wait before there was one";

    program.close_input();
    EXPECT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Harness, Guard,
    ::testing::Values(GuardCase{"OnlyAReadOfStandardInput", "--another-descriptor"},
                      GuardCase{"OnlyWithTheInputQueueEmpty", "--input-queued"},
                      GuardCase{"OnlyOnceTheProgramsOwnReadFinished", "--input-taken-elsewhere"}),
    CaseName());

} // namespace
} // namespace format_demo::test
