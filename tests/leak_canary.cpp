// SPDX-License-Identifier: MIT
// Leaks on purpose. A sanitizer build must report it, or a real leak in the
// program would pass unseen.

#include <iostream>

int main()
{
    const int* leaked = new int{};
    std::cout << *leaked << '\n';
    // cppcheck-suppress memleak ; the leak is the point
}
