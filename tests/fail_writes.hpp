// SPDX-License-Identifier: MIT
// Tests that run the program under the fail-writes launcher derive from
// FailingWrites: where the launcher cannot fail or hold writes on this
// target or kernel, they skip with the reason it gives.
#pragma once

#include "process.hpp"
#include "watched.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

namespace format_demo::test {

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

template <class Base = ::testing::Test> class FailingWrites : public Watched<Base> {
protected:
    void SetUp() override
    {
        Watched<Base>::SetUp();
        if (::testing::Test::IsSkipped()) {
            return;
        }
        if (const auto& problem = fail_writes_problem()) {
            GTEST_SKIP() << *problem;
        }
    }
};

} // namespace format_demo::test
