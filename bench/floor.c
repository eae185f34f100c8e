/* SPDX-License-Identifier: MIT */
/* A measuring stick, not a program like format-demo: the least a static
 * program started here can do for the same run, with no C library at all.
 * It writes a buffer as long as format-demo's output (its bytes do not
 * matter), reads once from standard input and exits: x86-64 Linux only,
 * through the system calls themselves. */

#include <stddef.h>

enum { write_call = 1, read_call = 0, exit_group_call = 231 };

static char buffer[FORMAT_DEMO_OUTPUT_SIZE];

static long system_call(long number, long first, long second, long third)
{
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second), "d"(third)
                     : "rcx", "r11", "memory");
    return result;
}

void _start(void)
{
    char byte;
    system_call(write_call, 1, (long)buffer, (long)sizeof buffer);
    system_call(read_call, 0, (long)&byte, 1);
    system_call(exit_group_call, 0, 0, 0);
    __builtin_unreachable();
}
