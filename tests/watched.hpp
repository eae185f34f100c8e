// SPDX-License-Identifier: MIT
// Tests that watch the program wait for input derive from Watched. Where
// the harness cannot see a program wait, they skip with the reason, and the
// one test of the harness itself fails with it, so that no run passes with
// the wait unseen.
#pragma once

#include "process.hpp"

#include <gtest/gtest.h>

namespace format_demo::test {

template <class Base = ::testing::Test> class Watched : public Base {
protected:
    void SetUp() override
    {
        // So that a run's report shows which tests watch a wait, as
        // check_without_proc.cmake reads it.
        ::testing::Test::RecordProperty("watches_a_wait", "yes");
        if (const auto& problem = watch_problem()) {
            GTEST_SKIP() << *problem;
        }
    }
};

} // namespace format_demo::test
