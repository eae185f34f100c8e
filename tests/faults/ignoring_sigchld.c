/* SPDX-License-Identifier: MIT */
/* Test-only: runs a command with SIGCHLD ignored, as some launchers leave
 * it; the action survives exec, and a process that ignores SIGCHLD has its
 * children reaped for it, so that waitpid finds none.
 *
 *   ignoring-sigchld COMMAND [ARG...]
 *   ignoring-sigchld --probe     forks a child and waits for it: exits 0
 *                                if it is found, 1 if SIGCHLD is ignored */

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int probe(void)
{
    const pid_t child = fork();
    if (child < 0) {
        perror("ignoring-sigchld: fork");
        return 2;
    }
    if (child == 0) {
        _exit(0);
    }
    if (waitpid(child, NULL, 0) < 0) {
        if (errno == ECHILD) {
            (void)fputs("ignoring-sigchld: no child to wait for: SIGCHLD is ignored\n", stderr);
            return 1;
        }
        perror("ignoring-sigchld: waitpid");
        return 2;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--probe") == 0) {
        return probe();
    }
    if (argc < 2) {
        (void)fputs("usage: ignoring-sigchld COMMAND [ARG...] | --probe\n", stderr);
        return 2;
    }
    if (signal(SIGCHLD, SIG_IGN) == SIG_ERR) {
        perror("ignoring-sigchld: signal");
        return 127;
    }
    execvp(argv[1], argv + 1);
    (void)fprintf(stderr, "ignoring-sigchld: %s: %s\n", argv[1], strerror(errno));
    return 127;
}
