// SPDX-License-Identifier: MIT
// A measuring stick for memory, not a program like format-demo: what the C
// library and the C++ library's own state cost a static program that
// writes through std::cout and reads through std::cin, and does nothing
// else. It writes a buffer as long as format-demo's output (its bytes do
// not matter), reads one int and exits.

#include <array>
#include <iostream>

int main()
{
    static const std::array<char, FORMAT_DEMO_OUTPUT_SIZE> buffer{};
    std::cout.write(buffer.data(), buffer.size());
    std::cout.flush();
    int ignored = 0;
    std::cin >> ignored;
    return 0;
}
