// SPDX-License-Identifier: MIT
// Memory exhaustion: every allocation the program makes is failed in turn,
// by a library preloaded into it, until a run has none left to fail; either
// that one alone, or that one and every one after it, as a heap that has run
// out fails them (so that a report that allocates shows). Each run
// either writes the four lines and exits 0, or says so in one report line
// and exits 1, at once, without waiting for input: never a line cut short,
// never status 0 with output lost, never an abort.

#include "case_name.hpp"
#include "expected_output.hpp"
#include "process.hpp"
#include "watched.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace format_demo::test {
namespace {

constexpr unsigned kMostAllocations = 10000; // far more than a run makes

// A place for the preloaded library to say that it failed an allocation.
class FailureMark {
public:
    FailureMark()
        : path_(std::filesystem::temp_directory_path() /
                ("format-demo-allocation-" + std::to_string(getpid())))
    {
        std::filesystem::remove(path_);
    }
    FailureMark(const FailureMark&) = delete;
    FailureMark& operator=(const FailureMark&) = delete;
    FailureMark(FailureMark&&) = delete;
    FailureMark& operator=(FailureMark&&) = delete;
    ~FailureMark()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    // Whether the allocation was failed in the run since the last call.
    bool taken()
    {
        const bool made = std::filesystem::exists(path_);
        std::filesystem::remove(path_);
        return made;
    }
    [[nodiscard]] std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Which allocations fail: a number, counted from 1, and a '+' for every one
// after it as well.
struct Failing {
    std::string allocations;
    const FailureMark& mark;
};

Wiring failing_allocation(const Failing& failing, Stdin input, Stdout output)
{
    Wiring wiring{input, output};
    wiring.environment = {"LD_PRELOAD=" FORMAT_DEMO_FAILING_MALLOC,
                          "FORMAT_DEMO_FAIL_ALLOCATION=" + failing.allocations,
                          "FORMAT_DEMO_ALLOCATION_REPORT=" + failing.mark.path()};
    return wiring;
}

// Whole lines from the start of the output, and no more.
bool whole_lines_of_the_output(const std::string& out)
{
    const std::string all = expected_output();
    return all.compare(0, out.size(), out) == 0 && (out.empty() || out.back() == '\n');
}

struct ExhaustionCase {
    const char* name;
    const char* and_after; // "" for one allocation failed, "+" for the rest too

    friend std::ostream& operator<<(std::ostream& os, const ExhaustionCase& test_case)
    {
        return os << test_case.name << ": FORMAT_DEMO_FAIL_ALLOCATION=N" << test_case.and_after;
    }
};

const std::array<ExhaustionCase, 2> kExhaustionCases{{
    {"OneAllocationFails", ""},
    {"EveryAllocationFromOneOnFails", "+"},
}};

// Fails allocation 1, 2, ... one run each, until a run makes fewer
// allocations than the number failed. `check_run(failing, reported)` checks
// one run and counts it in `reported` if it ran out of memory.
template <class CheckRun>
void sweep_allocations(const ExhaustionCase& test_case, CheckRun check_run)
{
    FailureMark mark;
    unsigned reported = 0;
    unsigned number = 1;
    for (; number < kMostAllocations; ++number) {
        const Failing failing{std::to_string(number) + test_case.and_after, mark};
        SCOPED_TRACE("FORMAT_DEMO_FAIL_ALLOCATION=" + failing.allocations);
        check_run(failing, reported);
        if (::testing::Test::HasFatalFailure() || !mark.taken()) {
            break; // a broken run, or every allocation has been failed
        }
    }
    EXPECT_LT(number, kMostAllocations) << "the runs never ran out of allocations to fail";
    EXPECT_GT(reported, 0U) << "no failed allocation reached the program";
}

// A run that had all it needed: the whole output, the wait, status 0.
void expect_survived(Program& program)
{
    EXPECT_EQ(program.output(), expected_output());
    EXPECT_EQ(program.errors(), "");
    program.send("1\n");
    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
}

// A run that ran out: one report, status 1, whole lines of the output.
void expect_exhausted(Program& program)
{
    EXPECT_EQ(program.wait_for_exit(), Status::exited(1));
    EXPECT_EQ(program.error_writes(), std::vector<std::string>{kExhausted});
    EXPECT_TRUE(whole_lines_of_the_output(program.output())) << escaped(program.output());
}

void survived_or_reported_at_once(const Failing& failing, unsigned& reported)
{
    Program program(failing_allocation(failing, Stdin::Pipe, Stdout::Pipe));
    const Event event = program.next_event();
    if (event == Event::WaitsForInput) {
        expect_survived(program);
        return;
    }
    ASSERT_EQ(event, Event::Ended) << "a run out of memory must not wait for input";
    expect_exhausted(program);
    ++reported;
}

class MemoryExhausted : public Watched<::testing::TestWithParam<ExhaustionCase>> {};

TEST_P(MemoryExhausted, IsSurvivedOrReportedAtOnce)
{
    sweep_allocations(GetParam(), survived_or_reported_at_once);
}

// Where the output fails as well, memory exhaustion is the cause and the one
// report; one line per run, never two.
void one_report(const Failing& failing, unsigned& reported)
{
    const Outcome outcome = run(failing_allocation(failing, Stdin::Null, Stdout::Full));
    EXPECT_EQ(outcome.status, Status::exited(1));
    const std::vector<std::string> exhausted{kExhausted};
    const std::vector<std::string> full{kNoSpace};
    EXPECT_TRUE(outcome.error_writes == exhausted || outcome.error_writes == full)
        << ::testing::PrintToString(outcome.error_writes);
    reported += outcome.error_writes == exhausted ? 1U : 0U;
}

class MemoryExhaustedAndOutputFailing : public ::testing::TestWithParam<ExhaustionCase> {};

TEST_P(MemoryExhaustedAndOutputFailing, GivesOneReport)
{
    sweep_allocations(GetParam(), one_report);
}

INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhausted, ::testing::ValuesIn(kExhaustionCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhaustedAndOutputFailing,
                         ::testing::ValuesIn(kExhaustionCases), CaseName{});

} // namespace
} // namespace format_demo::test
