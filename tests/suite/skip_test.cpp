// SPDX-License-Identifier: MIT
// A skip forced on purpose, as a case takes one for want of something on
// the machine: the control skips-fail-in-the-suite runs this case with
// FORMAT_DEMO_FORCE_SKIP set, and where skips are failures it must fail.
// Otherwise it has nothing to check.

#include "skips.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace format_demo::test {
namespace {

TEST(Skips, FailWhereSkipsAreFailures)
{
    if (std::getenv("FORMAT_DEMO_FORCE_SKIP") != nullptr) {
        skip_for("forced (FORMAT_DEMO_FORCE_SKIP), to show what a skip comes to here");
    }
}

} // namespace
} // namespace format_demo::test
