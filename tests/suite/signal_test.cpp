// SPDX-License-Identifier: MIT
// Signals: the program leaves them as it found them, so that Ctrl-C ends
// its wait and a terminal that hangs up ends it with SIGHUP, as a shell
// expects of any program; with SIGHUP ignored (nohup), the hung-up terminal
// fails its writes, which it reports, and ends its read.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace format_demo::test {
namespace {

// The runtime of the sanitizers catches these in every program it runs.
#if defined(FORMAT_DEMO_SANITIZED)
constexpr std::uint64_t kRuntimeCatches =
    (1ULL << (SIGBUS - 1)) | (1ULL << (SIGFPE - 1)) | (1ULL << (SIGSEGV - 1));
#else
constexpr std::uint64_t kRuntimeCatches = 0;
#endif

// The standard signals, 1 to 31. The real-time ones above are left out:
// glibc's posix_spawn leaves its own two (32 and 33) ignored in the program
// it starts, which a shell's fork and exec would not.
constexpr int kLastStandardSignal = 31;
constexpr std::uint64_t kStandardSignals = (1ULL << kLastStandardSignal) - 1;

// A mask as /proc/PID/status shows it: bit N-1 for signal N.
std::uint64_t mask_of(const sigset_t& signals)
{
    std::uint64_t mask = 0;
    for (int signal = 1; signal <= kLastStandardSignal; ++signal) {
        if (sigismember(&signals, signal) == 1) {
            mask |= 1ULL << static_cast<unsigned>(signal - 1);
        }
    }
    return mask;
}

// The mask on the line of /proc/PID/status that starts with `key`.
std::optional<std::uint64_t> status_mask(std::string_view key, const std::string& status)
{
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) == 0) {
            std::istringstream field(line.substr(key.size()));
            std::uint64_t mask = 0;
            if (field >> std::hex >> mask) {
                return mask;
            }
        }
    }
    return std::nullopt;
}

struct SignalCase {
    const char* name;
    Wiring wiring;

    friend std::ostream& operator<<(std::ostream& os, const SignalCase& test_case)
    {
        return os << test_case.name << ": " << test_case.wiring.in << ", SIGPIPE "
                  << (test_case.wiring.sigpipe_ignored ? "ignored" : "at its default")
                  << ", SIGHUP "
                  << (test_case.wiring.sighup_ignored ? "ignored" : "at its default");
    }
};

Wiring ignoring_pipe_and_hang_up()
{
    Wiring wiring{Stdin::Pipe, Stdout::Pipe};
    wiring.sigpipe_ignored = true;
    wiring.sighup_ignored = true;
    return wiring;
}

class Signals : public Watched<::testing::TestWithParam<SignalCase>> {};

// While it waits, it catches none and ignores just those it was started
// with ignored: it has set up no handler and changed no action.
TEST_P(Signals, AreLeftAsFound)
{
    const Wiring& wiring = GetParam().wiring;
    if (wiring.in == Stdin::Terminal) {
        RecordProperty("uses_a_terminal", "yes");
        if (const auto& problem = terminal_problem()) {
            skip_for(*problem);
            return;
        }
    }
    Program program(wiring);
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);

    const std::string status = program.proc_file("status");
    const std::optional<std::uint64_t> ignored = status_mask("SigIgn:", status);
    const std::optional<std::uint64_t> caught = status_mask("SigCgt:", status);
    ASSERT_TRUE(ignored && caught) << status;
    EXPECT_EQ(*ignored & kStandardSignals, mask_of(ignored_signals(wiring)))
        << std::hex << "SigIgn " << *ignored;
    EXPECT_EQ(*caught & kStandardSignals & ~kRuntimeCatches, 0U)
        << std::hex << "SigCgt " << *caught;

    program.send("1\n");
    EXPECT_EQ(program.next_event(), Event::Ended);
}

INSTANTIATE_TEST_SUITE_P(
    Started, Signals,
    ::testing::Values(SignalCase{"AllAtTheirDefaults", Wiring{Stdin::Pipe, Stdout::Pipe}},
                      SignalCase{"PipeAndHangUpIgnored", ignoring_pipe_and_hang_up()},
                      SignalCase{"OnATerminal", Wiring{Stdin::Terminal, Stdout::Terminal}}),
    CaseName());

using Interrupt = OnATerminal<Watched<>>;

TEST_F(Interrupt, CtrlCOnATerminalEndsTheWait)
{
    Program program({Stdin::Terminal, Stdout::Terminal});
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), expected_output("\r\n"));

    program.send("\x03"); // Ctrl-C

    ASSERT_EQ(program.next_event(), Event::Ended);
    EXPECT_EQ(program.wait_for_exit(), Status::signalled(SIGINT));
    EXPECT_EQ(program.errors(), "");
}

// The terminal is the program's controlling terminal, so that its hang-up
// sends the program SIGHUP, as closing a terminal window does.
struct HangUpCase {
    const char* name;
    bool sighup_ignored;
    Status held_in_line_two; // hung up while its write of line 2 is held
    std::vector<std::string> held_reports;
    Status waiting; // hung up while it waits in its read, all lines out

    friend std::ostream& operator<<(std::ostream& os, const HangUpCase& test_case)
    {
        return os << test_case.name << ": SIGHUP "
                  << (test_case.sighup_ignored ? "ignored" : "at its default");
    }
};

class HangUp : public OnATerminal<FailingWrites<::testing::TestWithParam<HangUpCase>>> {};

// Hangs up while the launcher holds the write of line 2, line 1 let
// through after `slow_let_through`.
void hang_up_while_writing_line_two(const HangUpCase& param,
                                    std::chrono::milliseconds slow_let_through)
{
    Wiring wiring{Stdin::Terminal, Stdout::Terminal};
    wiring.sighup_ignored = param.sighup_ignored;
    hold_writes_after(wiring, 1, slow_let_through);
    Program program(wiring);

    ASSERT_EQ(program.next_held_write(), Event::HeldInWrite);
    EXPECT_EQ(program.output(), first_lines(1, "\r\n"));

    program.hang_up();

    EXPECT_EQ(program.wait_for_exit(), param.held_in_line_two);
    EXPECT_EQ(program.error_writes(), param.held_reports);
}

TEST_P(HangUp, WhileWritingLineTwo)
{
    hang_up_while_writing_line_two(GetParam(), {});
}

// The write of line 1 sleeps too, while the launcher decides to let it
// through: that sleep is not the held write.
TEST_P(HangUp, WhileWritingLineTwoAfterASlowLetThrough)
{
    constexpr std::chrono::milliseconds kSlow{30};
    hang_up_while_writing_line_two(GetParam(), kSlow);
}

TEST_P(HangUp, WhileWaitingForInput)
{
    const HangUpCase& param = GetParam();
    Wiring wiring{Stdin::Terminal, Stdout::Terminal};
    wiring.sighup_ignored = param.sighup_ignored;
    Program program(wiring);
    ASSERT_EQ(program.next_event(), Event::WaitsForInput);
    ASSERT_EQ(program.output(), expected_output("\r\n"));

    program.hang_up();

    EXPECT_EQ(program.wait_for_exit(), param.waiting);
    EXPECT_EQ(program.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, HangUp,
    ::testing::Values(
        HangUpCase{
            "SighupAtItsDefault", false, Status::signalled(SIGHUP), {}, Status::signalled(SIGHUP)},
        HangUpCase{"SighupIgnored", true, Status::exited(1), {kInputOutput}, Status::exited(0)}),
    CaseName());

} // namespace
} // namespace format_demo::test
