// What format-demo writes, as a user sees it on this platform. The lines
// come from expected_output.txt, which the tests without GoogleTest compare
// against too. Its exponent has two digits, as glibc's printf writes it.
#pragma once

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

// The lines, each ended by `line_break`: a terminal shows "\r\n".
inline std::string expected_output(std::string_view line_break = "\n")
{
    std::string text;
    for (const std::string& line : expected_lines()) {
        text.append(line).append(line_break);
    }
    return text;
}

} // namespace format_demo::test
