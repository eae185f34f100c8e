/* SPDX-License-Identifier: MIT */
/* Test-only: a stand-in for the program, run as its launcher (the program's
 * path after the mode is ignored), that makes for half a second a state in
 * which one guard alone keeps the harness from seeing a wait for input that
 * is not there. After that it behaves as the program does: a line, then a
 * wait on standard input; the first input it takes it writes back after
 * "took ", and it exits 0 at the end of input.
 *
 *   misleading-reader --another-descriptor
 *       first sleeps in a read of another descriptor, before it writes its
 *       line: the guard is that only a read of descriptor 0 is a wait
 *   misleading-reader --input-queued
 *       while it sleeps in a read of descriptor 0 (a pipe of its own), a
 *       thread takes one byte of the input and leaves the rest queued: the
 *       guard is that input still queued has not been taken
 *   misleading-reader --input-taken-elsewhere
 *       while it sleeps so, a child takes the whole input and passes it on
 *       only later: the guard is that the read that takes the input must
 *       have finished in the program itself */

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

enum { kReal = 7 }; /* where the real standard input goes */

static const struct timespec kHalfASecond = {0, 500000000L};

static void die(const char* what)
{
    (void)fprintf(stderr, "misleading-reader: %s: %s\n", what, strerror(errno));
    _exit(2);
}

static void write_all(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, text, size);
        if (wrote < 0) {
            die("write");
        }
        text += wrote;
        size -= (size_t)wrote;
    }
}

static void say(const char* text)
{
    write_all(STDOUT_FILENO, text, strlen(text));
}

static void nothing(int signal)
{
    (void)signal;
}

/* Sleeps in a read of a pipe nobody writes, until a timer's signal ends it. */
static void read_another_descriptor(void)
{
    int ends[2];
    if (pipe(ends) < 0) {
        die("pipe");
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = nothing; /* no SA_RESTART: the read ends with EINTR */
    if (sigaction(SIGALRM, &action, NULL) < 0) {
        die("sigaction");
    }
    const struct itimerval timer = {{0, 0}, {0, 500000}};
    if (setitimer(ITIMER_REAL, &timer, NULL) < 0) {
        die("setitimer");
    }
    char byte = 0;
    if (read(ends[0], &byte, 1) >= 0 || errno != EINTR) {
        die("read of another descriptor");
    }
    (void)close(ends[0]);
    (void)close(ends[1]);
}

/* The real standard input moved to kReal, and descriptor 0 a pipe of our
 * own, whose write end is returned. */
static int swap_stdin(void)
{
    int ends[2];
    if (dup2(STDIN_FILENO, kReal) < 0 || pipe(ends) < 0 || dup2(ends[0], STDIN_FILENO) < 0) {
        die("moving standard input");
    }
    (void)close(ends[0]);
    return ends[1];
}

/* Given the write end of its own pipe, which wakes the main thread. */
static void* take_one_byte_then_the_rest(void* own_pipe)
{
    char text[256] = "took ";
    const size_t start = strlen(text);
    if (read(kReal, text + start, 1) != 1) {
        die("read of one byte");
    }
    (void)nanosleep(&kHalfASecond, NULL);
    const ssize_t rest = read(kReal, text + start + 1, sizeof text - start - 2);
    if (rest < 0) {
        die("read of the rest");
    }
    text[start + 1 + (size_t)rest] = '\0';
    say(text);
    write_all(*(const int*)own_pipe, "", 1);
    return NULL;
}

static void take_elsewhere(int own_pipe)
{
    const pid_t child = fork();
    if (child < 0) {
        die("fork");
    }
    if (child > 0) {
        (void)close(own_pipe);
        return;
    }
    char text[256];
    const ssize_t got = read(kReal, text, sizeof text);
    if (got <= 0) {
        die("read of the input");
    }
    (void)nanosleep(&kHalfASecond, NULL);
    write_all(own_pipe, text, (size_t)got);
    _exit(0);
}

int main(int argc, char** argv)
{
    const char* mode = argc >= 2 ? argv[1] : "";
    const int another = strcmp(mode, "--another-descriptor") == 0;
    const int queued = strcmp(mode, "--input-queued") == 0;
    const int elsewhere = strcmp(mode, "--input-taken-elsewhere") == 0;
    if (!another && !queued && !elsewhere) {
        (void)fputs("usage: misleading-reader --another-descriptor | --input-queued | "
                    "--input-taken-elsewhere [PROGRAM...]\n",
                    stderr);
        return 2;
    }

    if (another) {
        read_another_descriptor();
    }
    const int swapped = queued || elsewhere;
    int own_pipe = swapped ? swap_stdin() : -1; /* the thread reads it */
    if (swapped) {
        if (queued) {
            pthread_t thread = {0};
            if (pthread_create(&thread, NULL, take_one_byte_then_the_rest, &own_pipe) != 0) {
                die("pthread_create");
            }
            (void)pthread_detach(thread);
        } else {
            take_elsewhere(own_pipe);
        }
    }
    say("ready\n");

    char text[256] = "took ";
    const size_t start = strlen(text);
    ssize_t got = read(STDIN_FILENO, text + start, sizeof text - start - 1);
    if (got < 0) {
        die("read");
    }
    if (swapped) {
        /* What woke it came by its own pipe; the real input is all taken. */
        if (elsewhere) {
            text[start + (size_t)got] = '\0';
            say(text);
        }
        if (dup2(kReal, STDIN_FILENO) < 0) {
            die("dup2");
        }
        (void)close(kReal);
    } else if (got > 0) {
        text[start + (size_t)got] = '\0';
        say(text);
    }
    while ((got = read(STDIN_FILENO, text, sizeof text)) > 0) {
    }
    return got < 0 ? 2 : 0;
}
