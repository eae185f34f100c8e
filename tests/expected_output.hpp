// SPDX-License-Identifier: MIT
// What format-demo writes, as a user sees it on this platform. The lines
// come from expected_output.txt, which the tests without GoogleTest compare
// against too. Its exponent has two digits, as C requires of a conforming
// library (glibc's among them).
#pragma once

#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace format_demo::test {

inline const std::vector<std::string>& expected_lines()
{
    static const std::vector<std::string> lines = [] {
        std::ifstream file(FORMAT_DEMO_EXPECTED_OUTPUT);
        std::vector<std::string> read;
        for (std::string line; std::getline(file, line);) {
            read.push_back(line);
        }
        if (read.empty()) {
            throw std::runtime_error("cannot read " FORMAT_DEMO_EXPECTED_OUTPUT);
        }
        return read;
    }();
    return lines;
}

// The first `count` lines, each ended by `line_break`: a terminal shows "\r\n".
inline std::string first_lines(std::size_t count, std::string_view line_break = "\n")
{
    std::string text;
    for (std::size_t i = 0; i < count && i < expected_lines().size(); ++i) {
        text.append(expected_lines()[i]).append(line_break);
    }
    return text;
}

// All the lines, each ended by `line_break`.
inline std::string expected_output(std::string_view line_break = "\n")
{
    return first_lines(expected_lines().size(), line_break);
}

// The reports on standard error, each the whole of one write.
inline constexpr const char* kNoSpace = "format-demo: write error: No space left on device\n";
inline constexpr const char* kBadDescriptor = "format-demo: write error: Bad file descriptor\n";
inline constexpr const char* kTooLarge = "format-demo: write error: File too large\n";
inline constexpr const char* kInputOutput = "format-demo: write error: Input/output error\n";
inline constexpr const char* kBrokenPipe = "format-demo: write error: Broken pipe\n";
inline constexpr const char* kExhausted = "format-demo: memory exhausted\n";

} // namespace format_demo::test
