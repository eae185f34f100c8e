/* SPDX-License-Identifier: MIT */
/* Test-only: preloaded into the program, fails its allocation number
 * FORMAT_DEMO_FAIL_ALLOCATION (counted from 1 once the program's libraries
 * have started, over malloc, calloc, realloc and the aligned forms, which
 * operator new comes down to); with a '+' after the number, that one and
 * every later one, as an exhausted heap would. "all" fails every one from
 * the process's first on, before its libraries have started, so that the
 * C++ runtime has no memory set aside for throwing exceptions either.
 * At each call from that one on, it writes to the file
 * FORMAT_DEMO_ALLOCATION_REPORT three numbers: how many bytes the program
 * had handed to standard output when it last failed one (those the file on
 * descriptor 1 holds, and those in the C library's buffer for stdout,
 * glibc's), how many it has failed, and how many calls it has seen from
 * that one on. A test so knows that a run met a failure, what must be out
 * when it ends, and that the fixture failed what it was asked to.
 * Every other call goes to the C library's own allocator. */

#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* glibc's allocator under its own names: no lookup, which could allocate. */
/* NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t nmemb, size_t size);
extern void* __libc_realloc(void* ptr, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
/* NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */

/* What the C library's allocator is asked for, which only a preloaded
 * library's state can know. */
/* NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables) */
static unsigned long calls;
static unsigned long fail_at; /* 0: fail none */
static unsigned long failed;  /* of the calls from fail_at on */
static unsigned long seen;    /* calls from fail_at on */
static unsigned long handed;  /* output handed out at the last failure */
static int and_after;
static int every_one;
static const char* report;
/* NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables) */

/* Counting starts here, once the libraries the program links with have
 * started: the C++ runtime sets aside its memory for throwing exceptions
 * then, and with none of that no C++ program can report anything. Preloaded,
 * this library is started after them (they are loaded after it, and started
 * in the reverse order). */
__attribute__((constructor)) static void start_counting(void)
{
    const char* number = getenv("FORMAT_DEMO_FAIL_ALLOCATION");
    char* end = NULL;
    fail_at = number != NULL ? strtoul(number, &end, 10) : 0;
    and_after = end != NULL && *end == '+';
    report = getenv("FORMAT_DEMO_ALLOCATION_REPORT");
}

/* Before any constructor has run: the environment is there already. */
static int fails_from_the_start(void)
{
    static int known;
    if (!known) {
        const char* number = getenv("FORMAT_DEMO_FAIL_ALLOCATION");
        every_one = number != NULL && strcmp(number, "all") == 0;
        known = 1;
    }
    return every_one;
}

/* Output handed out so far: written to descriptor 1, and in stdout's buffer. */
static unsigned long handed_out(void)
{
    const off_t written = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    const long pending = stdout->_IO_write_ptr - stdout->_IO_write_base;
    return (written > 0 ? (unsigned long)written : 0) + (unsigned long)pending;
}

/* Writes `count` in decimal at `place`; returns how many characters. */
static size_t put_number(char* place, unsigned long count)
{
    char digits[24] = {0};
    size_t first = sizeof digits;
    do {
        digits[--first] = (char)('0' + count % 10);
        count /= 10;
    } while (count != 0);
    memcpy(place, digits + first, sizeof digits - first);
    return sizeof digits - first;
}

/* Written without stdio or the heap: either may be where the failure is. */
static void note(void)
{
    char text[80] = {0};
    size_t length = put_number(text, handed);
    text[length++] = ' ';
    length += put_number(text + length, failed);
    text[length++] = ' ';
    length += put_number(text + length, seen);
    text[length++] = '\n';
    const int file = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        (void)!write(file, text, length);
        close(file);
    }
}

static int fails(void)
{
    if (fails_from_the_start()) {
        errno = ENOMEM;
        return 1;
    }
    if (fail_at == 0) {
        return 0;
    }
    if (calls < fail_at) {
        ++calls;
    }
    if (calls != fail_at) {
        return 0;
    }
    /* From the failing one on, each call is seen and noted. */
    const int failing = seen == 0 || and_after;
    ++seen;
    if (failing) {
        ++failed;
        handed = handed_out();
    }
    if (report != NULL) {
        note();
    }
    if (!failing) {
        return 0;
    }
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size)
{
    return fails() ? NULL : __libc_malloc(size);
}

void* calloc(size_t nmemb, size_t size)
{
    return fails() ? NULL : __libc_calloc(nmemb, size);
}

void* realloc(void* ptr, size_t size)
{
    return fails() ? NULL : __libc_realloc(ptr, size);
}

void* memalign(size_t alignment, size_t size)
{
    return fails() ? NULL : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return fails() ? NULL : __libc_memalign(alignment, size);
}

int posix_memalign(void** memptr, size_t alignment, size_t size)
{
    void* got = fails() ? NULL : __libc_memalign(alignment, size);
    if (got == NULL) {
        return ENOMEM;
    }
    *memptr = got;
    return 0;
}
