/* SPDX-License-Identifier: MIT */
/* A measuring stick, not a program like format-demo: the least a static
 * program started here can do for the same run, with no C library at all.
 * It writes a buffer as long as format-demo's output (its bytes do not
 * matter), reads once from standard input and exits: x86-64 Linux only,
 * through the system calls themselves. */

#include <stddef.h>

enum { write_call = 1, read_call = 0, exit_group_call = 231 };

static const char buffer[FORMAT_DEMO_OUTPUT_SIZE];

/* NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a system call's own */
static long system_call(long number, long first, long second, long third)
{
    long result = 0;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second), "d"(third)
                     : "rcx", "r11", "memory");
    return result;
}

/* The entry point the linker looks for. */
void _start(void) /* NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
{
    char byte = 0;
    system_call(write_call, 1, (long)buffer, (long)sizeof buffer);
    system_call(read_call, 0, (long)&byte, 1);
    system_call(exit_group_call, 0, 0, 0);
    __builtin_unreachable();
}
