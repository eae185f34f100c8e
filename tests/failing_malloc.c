/* Test-only: preloaded into the program, fails its allocation number
 * FORMAT_DEMO_FAIL_ALLOCATION (counted from 1, over malloc, calloc, realloc
 * and the aligned forms, which operator new comes down to), as an exhausted
 * heap would. When it does, it creates the file FORMAT_DEMO_ALLOCATION_REPORT,
 * so that a test can sweep the number until a run has none left to fail.
 * Every other call goes to the C library's own allocator. */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

/* glibc's allocator under its own names: no lookup, which could allocate. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static int fails(void)
{
    /* Read at the first call, which may come before any constructor. */
    static int armed;
    static unsigned long calls;
    static unsigned long fail_at;
    static const char* report;
    if (!armed) {
        const char* number = getenv("FORMAT_DEMO_FAIL_ALLOCATION");
        fail_at = number != NULL ? strtoul(number, NULL, 10) : 0;
        report = getenv("FORMAT_DEMO_ALLOCATION_REPORT");
        armed = 1;
    }
    if (fail_at == 0 || ++calls != fail_at) {
        return 0;
    }
    if (report != NULL) {
        const int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
        }
    }
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size)
{
    return fails() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    return fails() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* old, size_t size)
{
    return fails() ? NULL : __libc_realloc(old, size);
}

void* memalign(size_t alignment, size_t size)
{
    return fails() ? NULL : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return fails() ? NULL : __libc_memalign(alignment, size);
}

int posix_memalign(void** pointer, size_t alignment, size_t size)
{
    void* got = fails() ? NULL : __libc_memalign(alignment, size);
    if (got == NULL) {
        return ENOMEM;
    }
    *pointer = got;
    return 0;
}
