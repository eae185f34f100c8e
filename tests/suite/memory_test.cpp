// SPDX-License-Identifier: MIT
// Memory exhaustion: every allocation the program makes is failed in turn,
// by a library preloaded into it, until a run has none left to fail; either
// that one alone, or that one and every one after it, as a heap that has run
// out fails them (so that a report that allocates shows). Each run
// either writes the four lines and exits 0, or says so in one report line
// and exits 1, at once, without waiting for input: never a line cut short,
// never status 0 with output lost, never an abort.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace format_demo::test {
namespace {

constexpr unsigned kMostAllocations = 10000; // far more than a run makes

// A place for the preloaded library to say that it failed an allocation:
// in a folder of this mark's own, which no other run, nor another user's
// file left behind, can share.
class FailureMark {
public:
    FailureMark() : path_(made_folder() / "allocation") {}
    FailureMark(const FailureMark&) = delete;
    FailureMark& operator=(const FailureMark&) = delete;
    FailureMark(FailureMark&&) = delete;
    FailureMark& operator=(FailureMark&&) = delete;
    ~FailureMark()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_.parent_path(), ignored);
    }

    // What the library noted of the run since clear(), or nothing if it
    // failed no allocation.
    struct Noted {
        std::size_t handed; // to standard output when it last failed one
        std::size_t failed; // allocations it failed
        std::size_t seen;   // allocations asked for from the first it failed on
    };
    [[nodiscard]] std::optional<Noted> noted() const
    {
        std::ifstream file(path_);
        Noted noted{};
        if (!(file >> noted.handed >> noted.failed >> noted.seen)) {
            return std::nullopt;
        }
        return noted;
    }
    [[nodiscard]] std::optional<std::size_t> handed_out() const
    {
        const auto what = noted();
        return what ? std::optional<std::size_t>(what->handed) : std::nullopt;
    }
    void clear() const { std::filesystem::remove(path_); }
    [[nodiscard]] std::string path() const { return path_.string(); }

private:
    static std::filesystem::path made_folder()
    {
        std::string folder =
            (std::filesystem::temp_directory_path() / "format-demo-allocation-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + folder);
        }
        return folder;
    }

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
    wiring.environment = {"LD_PRELOAD=" + preloadable(FORMAT_DEMO_FAILING_MALLOC),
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

// One report and status 1, after whole lines of the output.
void expect_report(const std::string& out, const std::vector<std::string>& error_writes,
                   const Status& status)
{
    EXPECT_EQ(status, Status::exited(1));
    EXPECT_EQ(error_writes, std::vector<std::string>{kExhausted});
    EXPECT_TRUE(whole_lines_of_the_output(out)) << escaped(out);
}

// The whole output and status 0, or the report; which, it returns.
bool expect_lines_or_report(const std::string& out, const std::vector<std::string>& error_writes,
                            const Status& status)
{
    if (status == Status::exited(0)) {
        EXPECT_EQ(out, expected_output());
        EXPECT_EQ(error_writes, std::vector<std::string>{});
        return false;
    }
    expect_report(out, error_writes, status);
    return true;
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

// The fixture failed what it was asked to, and no more.
void expect_failed_as_asked(const FailureMark::Noted& noted, const ExhaustionCase& test_case)
{
    if (*test_case.and_after == '+') {
        EXPECT_EQ(noted.failed, noted.seen) << "with '+', an allocation after it went through";
    } else {
        EXPECT_EQ(noted.failed, 1U) << "without '+', more than one allocation failed";
    }
}

// Fails allocation 1, 2, ... one run each, until a run makes fewer
// allocations than the number failed. `check_run(failing)` checks one run
// and says whether it reached `step`, what the case judges: a sweep where
// no run did judged nothing.
template <class CheckRun>
void sweep_allocations(const ExhaustionCase& test_case, std::string_view step, CheckRun check_run)
{
    FailureMark mark;
    unsigned reached = 0;
    unsigned number = 1;
    for (; number < kMostAllocations; ++number) {
        const Failing failing{std::to_string(number) + test_case.and_after, mark};
        SCOPED_TRACE("FORMAT_DEMO_FAIL_ALLOCATION=" + failing.allocations);
        reached += check_run(failing) ? 1U : 0U;
        const auto noted = mark.noted();
        if (noted) {
            expect_failed_as_asked(*noted, test_case);
        }
        const bool failed = noted.has_value();
        mark.clear();
        // A run that failed says all a wrong program would say again in
        // each of thousands of runs after it, past any timeout.
        if (::testing::Test::HasFailure() || !failed) {
            break; // a failing run, or every allocation has been failed
        }
    }
    EXPECT_LT(number, kMostAllocations) << "the runs never ran out of allocations to fail";
    EXPECT_GT(reached, 0U) << "no run reached " << step;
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
    const Status status = program.wait_for_exit();
    expect_report(program.output(), program.error_writes(), status);
}

// Reached: a run that ran out.
bool survived_or_reported_at_once(const Failing& failing)
{
    Program program(failing_allocation(failing, Stdin::Pipe, Stdout::Pipe));
    const Event event = program.next_event();
    if (event == Event::WaitsForInput) {
        expect_survived(program);
        return false;
    }
    if (!(event == Event::Ended)) {
        ADD_FAILURE() << "a run out of memory must not wait for input: " << event;
        return false;
    }
    expect_exhausted(program);
    return true;
}

class MemoryExhausted : public Preloaded<Watched<::testing::TestWithParam<ExhaustionCase>>> {};

TEST_P(MemoryExhausted, IsSurvivedOrReportedAtOnce)
{
    sweep_allocations(GetParam(), "memory running out", survived_or_reported_at_once);
}

// Where the output fails as well, memory exhaustion is the cause and the one
// report; one line per run, never two. Reached: the report of memory.
bool one_report(const Failing& failing)
{
    const Outcome outcome = run(failing_allocation(failing, Stdin::Null, Stdout::Full));
    EXPECT_EQ(outcome.status, Status::exited(1));
    const std::vector<std::string> exhausted{kExhausted};
    const std::vector<std::string> full{kNoSpace};
    EXPECT_TRUE(outcome.error_writes == exhausted || outcome.error_writes == full)
        << ::testing::PrintToString(outcome.error_writes);
    return outcome.error_writes == exhausted;
}

class MemoryExhaustedAndOutputFailing : public Preloaded<::testing::TestWithParam<ExhaustionCase>> {
};

TEST_P(MemoryExhaustedAndOutputFailing, GivesOneReport)
{
    sweep_allocations(GetParam(), "memory running out, reported as the cause", one_report);
}

// On a file, what the program had handed to standard output when memory
// ran out is all there when it has ended: nothing handed out is lost.
// Reached: memory running out with output handed out.
bool handed_out_is_out(const Failing& failing)
{
    const Outcome outcome = run(failing_allocation(failing, Stdin::Null, Stdout::File));
    if (!expect_lines_or_report(outcome.out, outcome.error_writes, outcome.status)) {
        return false;
    }
    const std::optional<std::size_t> handed = failing.mark.handed_out();
    EXPECT_TRUE(handed) << "reported, but no allocation was failed";
    if (!handed) {
        return false;
    }
    EXPECT_EQ(outcome.out, expected_output().substr(0, *handed));
    return *handed > 0;
}

class MemoryExhaustedOnAFile : public Preloaded<::testing::TestWithParam<ExhaustionCase>> {};

TEST_P(MemoryExhaustedOnAFile, LeavesOutNothingHandedOut)
{
    sweep_allocations(GetParam(), "memory running out with output handed out", handed_out_is_out);
}

// With standard error on standard output's socket, as `2>&1` puts it, the
// report comes after every line written. Reached: a report after a line.
bool report_comes_last(const Failing& failing)
{
    Wiring wiring = failing_allocation(failing, Stdin::Null, Stdout::Socket);
    wiring.stderr_on_stdout = true;
    Program program(wiring);
    const Status status = program.wait_for_exit();
    std::vector<std::string> writes = program.output_writes();
    const bool report_last = !writes.empty() && writes.back() == kExhausted;
    std::vector<std::string> reports;
    if (report_last) {
        writes.pop_back();
        reports.emplace_back(kExhausted);
    }
    std::string lines;
    for (const std::string& write : writes) {
        lines += write;
    }
    return expect_lines_or_report(lines, reports, status) && !lines.empty();
}

class MemoryExhaustedWithStderrOnStdout
    : public Preloaded<::testing::TestWithParam<ExhaustionCase>> {};

TEST_P(MemoryExhaustedWithStderrOnStdout, ReportsAfterTheLines)
{
    sweep_allocations(GetParam(), "memory running out after a line was written", report_comes_last);
}

INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhausted, ::testing::ValuesIn(kExhaustionCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhaustedOnAFile, ::testing::ValuesIn(kExhaustionCases),
                         CaseName{});
INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhaustedWithStderrOnStdout,
                         ::testing::ValuesIn(kExhaustionCases), CaseName{});
INSTANTIATE_TEST_SUITE_P(Heap, MemoryExhaustedAndOutputFailing,
                         ::testing::ValuesIn(kExhaustionCases), CaseName{});

// Every allocation failing from the process's first one on, before the C++
// runtime could set aside memory for throwing exceptions: still the report,
// never an abort.
class MemoryExhaustedFromTheStart : public Preloaded<> {};

TEST_F(MemoryExhaustedFromTheStart, IsReportedWithoutAnException)
{
    const FailureMark mark;
    const Outcome outcome = run(failing_allocation({"all", mark}, Stdin::Null, Stdout::Pipe));
    expect_report(outcome.out, outcome.error_writes, outcome.status);
}

// A memory limit, RLIMIT_AS as `ulimit -v` sets it, under which prlimit
// runs the program.
Wiring limited(std::size_t bytes, Stdin input)
{
    Wiring wiring{input, Stdout::Pipe};
    wiring.launcher = {FORMAT_DEMO_PRLIMIT, "--as=" + std::to_string(bytes)};
    return wiring;
}

// The dynamic loader could not set the program up (map its libraries, or
// its thread's storage): before main, and not the program's to report. It
// ends such a run with status 127, which the program never gives, or, as
// glibc's i386 loader does at some limits, crashes on a mapping it could
// not make, with nothing written.
bool loader_failed(const Outcome& outcome)
{
    const bool crashed = outcome.status == Status::signalled(SIGSEGV) && outcome.err.empty();
    return outcome.out.empty() && (outcome.status == Status::exited(127) || crashed);
}

constexpr std::size_t kPage = 4096;
constexpr std::size_t kLowestLimit = std::size_t{1} << 20;   // where no build loads
constexpr std::size_t kHighestLimit = std::size_t{64} << 20; // far more than a run needs

class MemoryLimit : public Watched<> {
protected:
    void SetUp() override
    {
        Watched::SetUp();
        if (std::string_view(FORMAT_DEMO_PRLIMIT).empty()) {
            skip_for("prlimit (util-linux) is not installed");
        }
    }
};

// The lowest limit, to a page, at which `holds` holds of a run, for a
// property that holds of every higher limit once it holds of one.
template <class Holds> std::size_t lowest_limit_where(Holds holds)
{
    std::size_t low = kLowestLimit; // does not hold
    std::size_t high = kHighestLimit;
    while (high - low > kPage) {
        const std::size_t middle = (low + (high - low) / 2) / kPage * kPage;
        (holds(run(limited(middle, Stdin::Null))) ? high : low) = middle;
    }
    return high;
}

// From the lowest limit at which the program loads, a page at a time, up
// to where it writes the lines: each limit gives the lines and 0, or the
// report and 1, never an abort or another signal. Below it the loader fails
// on its own, at every limit: found by halving, not swept, so that the
// sweep's work is the program's own.
TEST_F(MemoryLimit, EachStepGivesTheLinesOrTheReport)
{
    ASSERT_TRUE(loader_failed(run(limited(kLowestLimit, Stdin::Null))))
        << "the program loaded under the lowest limit tried";
    std::size_t limit =
        lowest_limit_where([](const Outcome& outcome) { return !loader_failed(outcome); });
    for (; limit < kHighestLimit; limit += kPage) {
        SCOPED_TRACE("RLIMIT_AS " + std::to_string(limit));
        const Outcome outcome = run(limited(limit, Stdin::Null));
        if (!expect_lines_or_report(outcome.out, outcome.error_writes, outcome.status) ||
            HasFailure()) {
            break;
        }
    }
    EXPECT_LT(limit, kHighestLimit) << "the program never wrote the lines";
}

// Whether a long number's read runs out of memory is the C++ library's
// way of reading (libc++ 19 keeps every digit, libc++ 21 and libstdc++
// none): either way the run ends in the four lines and 0, or the report
// and 1, nothing lost. Memory failing in the read is shown reported below.
TEST_F(MemoryLimit, LongNumberReadEndsInTheLinesOrTheReport)
{
    constexpr std::size_t kHeadroom = std::size_t{2} << 20;
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    constexpr int kChunks = 16;
    // A library that keeps every digit must run out of the headroom.
    static_assert(kChunk * kChunks >= 4 * kHeadroom, "the number fits in the memory it is left");
    const std::size_t writes_the_lines = lowest_limit_where(
        [](const Outcome& outcome) { return outcome.status == Status::exited(0); });
    Program program(limited(writes_the_lines + kHeadroom, Stdin::Pipe));
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);

    const std::string digits(kChunk, '1');
    std::size_t sent = 0;
    for (int chunk = 0; chunk < kChunks && !program.ended(); ++chunk) {
        sent += program.send(digits);
    }
    program.close_input();
    const Status status = program.wait_for_exit();
    // What went in is more than the headroom, or the program ended first,
    // out of it.
    EXPECT_TRUE(sent >= 4 * kHeadroom || status == Status::exited(1))
        << sent << " bytes sent, against " << kHeadroom << " of headroom";

    static_cast<void>(expect_lines_or_report(program.output(), program.error_writes(), status));
}

// Where the read of the number allocates, as a library that keeps its
// digits does, memory failing there is reported as anywhere else; where it
// allocates nothing, the read ends as usual. Failing the first allocation
// that the program waits past, and every later one, fails whatever the
// read asks for; the preloaded library counts what is asked (some
// allocations of the start-up fail and are survived).
class MemoryExhaustedInTheRead : public Preloaded<Watched<>> {};

// Which way this library read, shown in the run's report and held to what
// configuring knows of it; and a failed allocation in the read reported.
void expect_read_as_the_library_reads(bool allocated, bool reported)
{
    ::testing::Test::RecordProperty("read_allocated", allocated ? "yes" : "no");
    // "yes" or "no", or empty where configuring did not know.
    const std::string keeps = configured(FORMAT_DEMO_READ_KEEPS_DIGITS_FILE);
    if (!keeps.empty()) {
        EXPECT_EQ(allocated ? "yes" : "no", keeps)
            << "whether the read allocated, against whether this build's C++ library keeps "
               "the digits it reads (" FORMAT_DEMO_READ_KEEPS_DIGITS_FILE ")";
    }
    if (allocated) {
        EXPECT_TRUE(reported) << "an allocation in the read failed, and nothing was reported";
    } else {
        EXPECT_FALSE(reported) << "reported, with no allocation in the read";
    }
}

// One run, given a long number once it waits; false where it ended before
// the read. Far more digits than a library keeps without allocating, and
// few enough to take at once: with the buffer of standard
// input among the allocations failed, the read takes a byte a system call.
bool reads_a_long_number(const Failing& failing)
{
    constexpr std::size_t kDigits = 4096;
    // A string keeps fewer characters than its own size without allocating.
    static_assert(kDigits > 16 * sizeof(std::string),
                  "a library could keep the digits unallocated");
    const auto asked = [&failing] {
        const auto noted = failing.mark.noted();
        return noted ? noted->seen : std::size_t{0};
    };
    Program program(failing_allocation(failing, Stdin::Pipe, Stdout::Pipe));
    const Event event = program.next_event();
    if (event == Event::Ended) {
        expect_exhausted(program);
        return false;
    }
    if (!(event == Event::WaitsForInput)) {
        ADD_FAILURE() << "the program neither waited for input nor ended: " << event;
        return true;
    }
    const std::size_t before_the_read = asked();
    // All of them went in, or the program had ended before it took them.
    const std::size_t sent = program.send(std::string(kDigits, '1'));
    EXPECT_TRUE(sent == kDigits || program.ended()) << sent << " of " << kDigits << " digits sent";
    program.close_input();
    const Status status = program.wait_for_exit();
    const bool reported = expect_lines_or_report(program.output(), program.error_writes(), status);
    expect_read_as_the_library_reads(asked() > before_the_read, reported);
    return true;
}

TEST_F(MemoryExhaustedInTheRead, IsReportedWhereTheReadAllocates)
{
    FailureMark mark;
    for (unsigned number = 1; number < kMostAllocations; ++number) {
        const Failing failing{std::to_string(number) + "+", mark};
        SCOPED_TRACE("FORMAT_DEMO_FAIL_ALLOCATION=" + failing.allocations);
        mark.clear();
        if (reads_a_long_number(failing) || HasFailure()) {
            return;
        }
        // Past its last allocation, a run that still ends without waiting
        // would end so in every run after it.
        if (!mark.noted()) {
            FAIL() << "the program ended without waiting for input, with no allocation failed";
        }
    }
    FAIL() << "the program never waited for input";
}

} // namespace
} // namespace format_demo::test
