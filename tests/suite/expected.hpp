// SPDX-License-Identifier: MIT
// What format-demo writes, as a user sees it on this platform: the lines
// from expected/output.txt and the reports from expected/reports.txt, which
// the tests without GoogleTest and the documents' check read too.
#pragma once

#include "suite_paths.hpp"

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

// A report on standard error, the whole of one write, from
// expected/reports.txt, where each line is a key, a tab and the report.
// Taken before main, so it throws nothing: a key that is missing gives a
// text that says so, which no test then matches.
inline std::string expected_report(std::string_view key) noexcept
{
    std::ifstream file(FORMAT_DEMO_EXPECTED_REPORTS);
    for (std::string line; std::getline(file, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos && std::string_view(line).substr(0, tab) == key) {
            return line.substr(tab + 1) + "\n";
        }
    }
    return "(no report '" + std::string(key) + "' in " FORMAT_DEMO_EXPECTED_REPORTS ")\n";
}

inline const std::string kNoSpace = expected_report("no-space");
inline const std::string kTooLarge = expected_report("too-large");
inline const std::string kInputOutput = expected_report("input-output");
inline const std::string kBrokenPipe = expected_report("broken-pipe");
inline const std::string kBadDescriptor = expected_report("bad-descriptor");
inline const std::string kExhausted = expected_report("exhausted");

} // namespace format_demo::test
