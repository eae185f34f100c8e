// SPDX-License-Identifier: MIT
// Overflows a signed integer on purpose. A sanitizer build must report it
// and end the run there, or undefined behaviour in the program would pass
// with no more than a line on standard error.

#include <climits>
#include <iostream>

int main()
{
    volatile int largest = INT_MAX; // read at run time, not folded away
    // The overflow is the canary's purpose.
    // cppcheck-suppress integerOverflow
    const int overflowed = largest + 1;
    std::cout << "went on after the overflow: " << overflowed << '\n';
}
