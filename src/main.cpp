// format-demo: shows how a formatted text stream renders a boolean, an
// integer and a float as its format settings change from line to line.

#include <cerrno>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

int main()
{
    constexpr float sample = 199.9273F;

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
    // its cause, which a failed read could overwrite.
    std::cout.flush();
    const bool write_failed = !std::cout;
    const int write_errno = errno != 0 ? errno : EIO;

    int ignored = 0;
    std::cin >> ignored;

    if (write_failed) {
        // One write, so that reports from programs sharing standard error
        // do not interleave.
        const std::string report =
            "format-demo: write error: " + std::generic_category().message(write_errno) + '\n';
        std::cerr << report;
        return 1;
    }
    return 0;
}
