// SPDX-License-Identifier: MIT
// Tests that run the program under the fail-writes launcher derive from
// FailingWrites: where the launcher cannot fail or hold writes on this
// target or kernel, they skip with the reason it gives.
#pragma once

#include "process.hpp"
#include "watched.hpp"

#include <gtest/gtest.h>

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
