// SPDX-License-Identifier: MIT
// Leaks on purpose. A sanitizer build must report it, or a real leak in the
// program would pass unseen.

#include <iostream>

namespace {

// Out of line, so that the one pointer to each block dies with its frame;
// called again and again, so that a copy of it left in a register or a
// stale stack slot, which the leak check takes as a reference, can keep at
// most one block reachable, whatever the build's layout.
[[gnu::noinline]] int leak_one()
{
    const int* leaked = new int{1};
    // cppcheck-suppress memleak ; the leak is the point
    return *leaked;
}

} // namespace

int main()
{
    int leaks = 0;
    for (int block = 0; block < 16; ++block) {
        leaks += leak_one();
    }
    std::cout << leaks << '\n';
}
