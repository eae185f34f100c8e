// SPDX-License-Identifier: MIT
// Any line-buffered standard output, not only a terminal (stdbuf -oL, for
// one): a preloaded library makes the program's stdout line-buffered, and a
// write that fails after line 1 must still be reported, with status 1.

#include "expected.hpp"
#include "harness/process.hpp"
#include "skips.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace format_demo::test {
namespace {

struct LineBufferedCase {
    const char* name;
    Stdout out;
    // With Stdout::File: the lines the file has room for, all it keeps.
    std::optional<std::size_t> lines_taken;
    std::string report;

    friend std::ostream& operator<<(std::ostream& os, const LineBufferedCase& test_case)
    {
        os << test_case.name << ": line-buffered " << test_case.out;
        if (test_case.lines_taken) {
            os << " with room for " << *test_case.lines_taken << " lines";
        }
        return os;
    }
};

Wiring line_buffered(Stdin input, Stdout output)
{
    Wiring wiring{input, output};
    wiring.environment = {"LD_PRELOAD=" + preloadable(FORMAT_DEMO_LINE_BUFFERED_STDOUT)};
    return wiring;
}

// What the module does, seen where each write arrives apart: a line a
// write, where off a terminal lines 2 to 4 go out together.
class LineBufferedStdout : public Preloaded<> {};

TEST_F(LineBufferedStdout, GoesOutALineAWrite)
{
    Program program(line_buffered(Stdin::Null, Stdout::Socket));
    EXPECT_EQ(program.wait_for_exit(), Status::exited(0));
    std::vector<std::string> lines(expected_lines().size());
    std::transform(expected_lines().begin(), expected_lines().end(), lines.begin(),
                   [](const std::string& line) { return line + "\n"; });
    EXPECT_EQ(program.output_writes(), lines);
}

class LineBuffered : public Preloaded<::testing::TestWithParam<LineBufferedCase>> {};

TEST_P(LineBuffered, WriteFailureIsReported)
{
    const LineBufferedCase& param = GetParam();
    Wiring wiring = line_buffered(Stdin::Null, param.out);
    if (param.lines_taken) {
        wiring.file_size_limit = first_lines(*param.lines_taken).size();
    }
    const Outcome outcome = run(wiring);

    if (param.lines_taken) {
        EXPECT_EQ(outcome.out, first_lines(*param.lines_taken));
    }
    EXPECT_EQ(outcome.error_writes, std::vector<std::string>{param.report});
    EXPECT_EQ(outcome.status, Status::exited(1));
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, LineBuffered,
    ::testing::Values(LineBufferedCase{"FileTooLargeAfterLineOne", Stdout::File, 1, kTooLarge},
                      LineBufferedCase{"FileTooLargeAfterLineTwo", Stdout::File, 2, kTooLarge},
                      LineBufferedCase{"FullDevice", Stdout::Full, std::nullopt, kNoSpace}),
    CaseName());

} // namespace
} // namespace format_demo::test
