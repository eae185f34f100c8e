// SPDX-License-Identifier: MIT
// Names each case of a parameterized test by its `name` member, so that a
// failure says which case it was.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace format_demo::test {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test_case) const
    {
        return test_case.param.name;
    }
};

} // namespace format_demo::test
