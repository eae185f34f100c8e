// SPDX-License-Identifier: MIT
// What the parts of the harness share, behind process.hpp: error checks,
// descriptors kept apart from the program's own, /proc, and the one wait
// loop. Not for the tests themselves.
#pragma once

#include "process.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <system_error>

namespace format_demo::test::harness {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// For waits on a condition that no descriptor signals, such as a process
// falling asleep: how often to look again.
inline constexpr milliseconds kTick{1};
// How often the harness looks at the processor time a program has used.
inline constexpr milliseconds kCpuLook{100};

[[noreturn]] inline void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// For any call that returns -1 and sets errno: int, ssize_t or long.
template <class Result> Result check(Result result, const char* what)
{
    if (result < 0) {
        fail(errno, what);
    }
    return result;
}

// Moves a new descriptor above 0..2, so that a test run without standard
// input or output cannot have a pipe land where the program's own go, and
// marks it close-on-exec so the program inherits only what it is given.
Fd above_stdio(int fd, const char* what);

// The harness never blocks on its own ends: every wait goes through poll,
// with a bound.
Fd non_blocking(Fd fd);

struct Pair {
    Fd ours;
    Fd theirs;
};

// A pipe; `program_reads` says which end the program gets.
Pair make_pipe(bool program_reads);

// A socket that keeps each write apart as a message of its own.
Pair make_message_socket();

// Where /proc is. A test moves it, to show what the suite does on a system
// whose /proc files of a process cannot be read.
const std::string& proc_root();

// A new pseudo-terminal, both sides open above 0..2: the master from the
// device posix_openpt opens, which a test may move (FORMAT_DEMO_TEST_PTMX),
// and the slave, whose path the program opens.
struct Terminal {
    Fd master;
    Fd slave;
    std::string path;
};
Terminal open_terminal();

// Whether a negative control has switched off one of the harness's guards
// (FORMAT_DEMO_TEST_UNGUARDED names them, by commas), to show that a test
// fails without it.
bool unguarded(std::string_view guard);

// A small file of /proc/PID, whole; empty when it cannot be read, with
// errno saying why.
std::optional<std::string> read_proc(pid_t pid, const char* name);

// What poll is to wait for at most: never past the deadline, and never
// negative, which poll would take as no bound at all.
int poll_timeout(Clock::time_point deadline, milliseconds tick);

// Takes in, without waiting, all that has come on one of the program's
// output channels.
void drain(Program::Channel& channel, const char* what);

} // namespace format_demo::test::harness

namespace format_demo::test {

// The one wait loop: takes in what the program writes and notes its end,
// until `done` holds, or patience or the processor time allowed runs out.
// Sleeps in poll on the program's output, standard error, launcher and end, looking
// again at least every `tick` and every kCpuLook.
template <class Done> bool Program::await(Done done, std::chrono::milliseconds tick)
{
    const auto deadline = harness::Clock::now() + kPatience;
    while (true) {
        collect();
        if (done()) {
            return true;
        }
        if (spins()) {
            return false;
        }
        const int timeout = harness::poll_timeout(deadline, std::min(tick, harness::kCpuLook));
        if (timeout == 0 && harness::Clock::now() >= deadline) {
            return false;
        }
        std::array<pollfd, 4> watched{
            pollfd{out_.fd.get(), POLLIN, 0}, pollfd{err_.fd.get(), POLLIN, 0},
            pollfd{launcher_.fd.get(), POLLIN, 0}, pollfd{status_ ? -1 : pidfd_.get(), POLLIN, 0}};
        if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            harness::fail(errno, "poll");
        }
    }
}

} // namespace format_demo::test
