// SPDX-License-Identifier: MIT
// format-demo: shows how a formatted text stream renders a boolean, an
// integer and a float as its format settings change from line to line.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <new>
#include <sstream>

namespace {

// Reports on standard error in one write, so that reports from programs
// sharing it do not interleave. Composed on the stack: a report of memory
// exhaustion cannot count on the heap.
int report(const char* what, int error = 0)
{
    std::array<char, 128> text{};
    const char* separator = error != 0 ? ": " : "";
    const char* reason = error != 0 ? std::strerror(error) : "";
    // The standard formatter that needs no heap.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg)
    const int length =
        std::snprintf(text.data(), text.size(), "format-demo: %s%s%s\n", what, separator, reason);
    // NOLINTEND(cppcoreguidelines-pro-type-vararg)
    std::cerr.write(text.data(), std::clamp<std::streamsize>(length, 0, text.size() - 1));
    return 1;
}

// The new-handler: reporting here, where operator new would throw, needs no
// memory for an exception, of which there may be none left either.
[[noreturn]] void memory_exhausted()
{
    std::cout.flush();
    std::_Exit(report("memory exhausted"));
}

} // namespace

int main()
{
    constexpr float sample = 199.9273F;
    std::set_new_handler(memory_exhausted);
    errno = 0; // so that a failure with no cause of its own is not given an old one

    // One buffer for every line: emptying it with str("") keeps its format
    // state, so each line starts with the settings the previous one left.
    std::ostringstream line;

    line << std::boolalpha << true << " is a bool value";
    line << std::noboolalpha << ", so is " << false;
    std::cout << line.str() << std::endl;
    line.str("");

    line << "100 decimal = " << std::dec << 100;
    line << ", octal = " << std::oct << 100;
    line << ", hex = " << std::hex << 100 << std::endl;
    std::cout << line.str();
    line.str("");

    // The base is still hex, which floats ignore; general notation until
    // scientific is set, then fixed from here on.
    line << "A float: " << sample;
    line << ", scientific notation " << sample;
    line << " " << std::scientific << sample;
    line << " fixed notation " << std::fixed << sample << std::endl;
    std::cout << line.str();
    line.str("");

    line << "Formatted to two decimal places " << std::setprecision(2) << sample;
    line << ", formatted to %2.5f " << std::setprecision(5);
    const auto widened = static_cast<double>(sample);
    const int whole = static_cast<int>(std::floor(widened));
    const int hundred = static_cast<int>(std::pow(10.0, 2.0));
    const int last_two_digits = whole % hundred;
    const int high_part = whole - last_two_digits;
    const float below_hundred = sample - static_cast<float>(high_part);
    line << below_hundred << std::endl;
    std::cout << line.str();

    // Flush here, not only through the tie at the read: a failed write of
    // lines 2 to 4 must show in the check below, and errno must still hold
    // its cause, which a failed read could overwrite. A line-buffered stdout
    // (a terminal) has written each line already, and the C library keeps a
    // failure of those writes only in its own error flag.
    std::cout.flush();
    const bool write_failed = !std::cout || std::ferror(stdout) != 0;
    const int write_errno = errno;

    int ignored = 0;
    std::cin >> ignored;

    if (write_failed) {
        return report("write error", write_errno);
    }
    return 0;
}
