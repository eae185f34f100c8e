// What format-demo writes, as a user sees it on this platform.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace format_demo::test {

// The exponent is written as this C library's printf writes it: two digits.
inline constexpr std::array<std::string_view, 4> kLines{
    "true is a bool value, so is 0",
    "100 decimal = 100, octal = 144, hex = 64",
    "A float: 199.927, scientific notation 199.927 1.999273e+02 fixed notation 199.927307",
    "Formatted to two decimal places 199.93, formatted to %2.5f 99.92731",
};

// The four lines, each ended by `line_break`: a terminal shows "\r\n".
inline std::string expected_output(std::string_view line_break = "\n")
{
    std::string text;
    for (const std::string_view line : kLines) {
        text.append(line).append(line_break);
    }
    return text;
}

} // namespace format_demo::test
