// SPDX-License-Identifier: MIT
// Leaks on purpose. A sanitizer build must report it, or a real leak in the
// program would pass unseen.

#include <iostream>

int main()
{
    const int* leaked = new int[4]{};
    std::cout << leaked[0] << '\n';
}
