// SPDX-License-Identifier: MIT
// Any line-buffered standard output, not only a terminal: stdbuf -oL makes
// the program's stdout line-buffered (a library it preloads), and a write
// that fails after line 1 must still be reported, with status 1.

#include "case_name.hpp"
#include "expected_output.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace format_demo::test {
namespace {

struct LineBufferedCase {
    const char* name;
    Stdout out;
    std::optional<std::size_t> file_size_limit;
    std::string kept; // what standard output holds, with Stdout::File
    std::string report;

    friend std::ostream& operator<<(std::ostream& os, const LineBufferedCase& test_case)
    {
        os << test_case.name << ": line-buffered " << test_case.out;
        if (test_case.file_size_limit) {
            os << " limited to " << *test_case.file_size_limit << " bytes";
        }
        return os;
    }
};

class LineBuffered : public ::testing::TestWithParam<LineBufferedCase> {};

TEST_P(LineBuffered, WriteFailureIsReported)
{
    const LineBufferedCase& param = GetParam();
    Wiring wiring{Stdin::Null, param.out};
    wiring.file_size_limit = param.file_size_limit;
    wiring.launcher = {FORMAT_DEMO_STDBUF, "-oL"};
    const Outcome outcome = run(wiring);

    if (param.out == Stdout::File) {
        EXPECT_EQ(outcome.out, param.kept);
    }
    EXPECT_EQ(outcome.error_writes, std::vector<std::string>{param.report});
    EXPECT_EQ(outcome.status, Status::exited(1));
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, LineBuffered,
    ::testing::Values(LineBufferedCase{"FileTooLargeAfterLineOne", Stdout::File,
                                       first_lines(1).size(), first_lines(1),
                                       "format-demo: write error: File too large\n"},
                      LineBufferedCase{"FileTooLargeAfterLineTwo", Stdout::File,
                                       first_lines(2).size(), first_lines(2),
                                       "format-demo: write error: File too large\n"},
                      LineBufferedCase{"FullDevice", Stdout::Full, std::nullopt, "",
                                       "format-demo: write error: No space left on device\n"}),
    CaseName());

} // namespace
} // namespace format_demo::test
