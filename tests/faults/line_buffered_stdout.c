/* SPDX-License-Identifier: MIT */
/* Test-only: preloaded into the program, makes its standard output
 * line-buffered before main runs, whatever it is connected to, as a
 * terminal's is. Built for the program's own architecture, so that it loads
 * where a host tool's library would not (a 32-bit program on a 64-bit
 * system). */

#include <stdio.h>

__attribute__((constructor)) static void make_stdout_line_buffered(void)
{
    (void)setvbuf(stdout, NULL, _IOLBF, 0);
}
