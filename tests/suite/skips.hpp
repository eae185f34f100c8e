// SPDX-License-Identifier: MIT
// What the test files share beyond the harness: cases named by their
// `name` member, and the fixtures that skip, with the reason, where this
// machine cannot show what a test needs: a program's wait for input
// (Watched), a write failed or held by the fail-writes launcher
// (FailingWrites), a pseudo-terminal (OnATerminal), or a program that
// loads libraries, for those preloaded (Preloaded).
#pragma once

#include "harness/process.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace format_demo::test {

// Names each case of a parameterized test, so that a failure says which
// case it was.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test_case) const
    {
        return test_case.param.name;
    }
};

// Skips the test that calls it for `reason`, what this machine lacks; or,
// where a skip is taken as a failure (FORMAT_DEMO_TEST_SKIPS_FAIL set, as
// FORMAT_DEMO_FAIL_ON_SKIP sets it), fails it. Either way the caller
// returns at once.
inline void skip_for(const std::string& reason)
{
    static const bool skips_fail = std::getenv("FORMAT_DEMO_TEST_SKIPS_FAIL") != nullptr;
    if (skips_fail) {
        FAIL() << reason << " (a skip is a failure here: FORMAT_DEMO_FAIL_ON_SKIP)";
    }
    GTEST_SKIP() << reason;
}

// Tests that watch the program wait for input derive from Watched. Where
// the harness cannot see a program wait, they skip with the reason, and the
// one test of the harness itself fails with it, so that no run passes with
// the wait unseen.
template <class Base = ::testing::Test> class Watched : public Base {
protected:
    void SetUp() override
    {
        // So that a run's report shows which tests watch a wait, as
        // check_suite_under.cmake reads it.
        ::testing::Test::RecordProperty("watches_a_wait", "yes");
        if (const auto& problem = watch_problem()) {
            skip_for(*problem);
        }
    }
};

// Why the launcher cannot work here, or nothing when it can: it answers
// for itself.
inline const std::optional<std::string>& fail_writes_problem()
{
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        Wiring wiring{Stdin::Null, Stdout::Pipe};
        wiring.launcher = {FORMAT_DEMO_FAIL_WRITES, "--check"};
        Program check(wiring);
        const Status status = check.wait_for_exit();
        if (status == Status::exited(0)) {
            return std::nullopt;
        }
        std::ostringstream why;
        why << "fail-writes --check: " << status << ": " << check.errors();
        return why.str();
    }();
    return problem;
}

// The launcher's command line that holds each write to standard output
// after the first `allowed` until the terminal hangs up, and says so on the
// launcher's channel, which `wiring` is given. `slow_let_through` makes
// each allowed write wait that long on the launcher first.
inline void hold_writes_after(Wiring& wiring, unsigned allowed,
                              std::chrono::milliseconds slow_let_through = {})
{
    wiring.launcher = {FORMAT_DEMO_FAIL_WRITES,
                       "--slow-let-through",
                       std::to_string(slow_let_through.count()),
                       "--hold",
                       std::to_string(kLauncherChannel),
                       std::to_string(allowed)};
    wiring.launcher_channel = true;
}

// Tests that run the program under the fail-writes launcher derive from
// FailingWrites: where the launcher cannot fail or hold writes on this
// target or kernel, they skip with the reason it gives.
template <class Base = ::testing::Test> class FailingWrites : public Watched<Base> {
protected:
    void SetUp() override
    {
        Watched<Base>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
            return;
        }
        if (const auto& problem = fail_writes_problem()) {
            skip_for(*problem);
        }
    }
};

// Tests on a pseudo-terminal derive from OnATerminal: where none can be
// opened, they skip with the reason. Recorded, as check_suite_under.cmake reads it.
template <class Base = ::testing::Test> class OnATerminal : public Base {
protected:
    void SetUp() override
    {
        ::testing::Test::RecordProperty("uses_a_terminal", "yes");
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
            return;
        }
        if (const auto& problem = terminal_problem()) {
            skip_for(*problem);
        }
    }
};

// What configuring wrote of the program into `path`: one line, or none.
inline std::string configured(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    std::string line;
    std::getline(file, line);
    return line;
}

// Why no library can be preloaded into the program the cases run, or
// nothing where one can: configuring read its link (preload.txt).
inline const std::optional<std::string>& preload_problem()
{
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        std::string why = configured(FORMAT_DEMO_PRELOAD_PROBLEM_FILE);
        return why.empty() ? std::nullopt : std::optional<std::string>(std::move(why));
    }();
    return problem;
}

// Tests that preload a library into the program derive from Preloaded:
// where the program loads none, they skip with the reason.
template <class Base = ::testing::Test> class Preloaded : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
            return;
        }
        if (const auto& problem = preload_problem()) {
            skip_for(*problem);
        }
    }
};

} // namespace format_demo::test
