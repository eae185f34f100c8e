// SPDX-License-Identifier: MIT
// Seeing from outside what the program does: /proc shows the system call it
// sleeps in, the reads it has finished and the processor time it has used.
#include "harness.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace format_demo::test {
namespace harness {
bool unguarded(std::string_view guard)
{
    static const std::string off = [] {
        const char* named = std::getenv("FORMAT_DEMO_TEST_UNGUARDED");
        return "," + std::string(named != nullptr ? named : "") + ",";
    }();
    return off.find("," + std::string(guard) + ",") != std::string::npos;
}

namespace {

// "syscall" holds the number of the system call the process sleeps in and
// then its arguments, or "running" when it is not asleep.
bool sleeps_in(const std::string& syscall, std::initializer_list<long> numbers, int fd)
{
    std::istringstream fields(syscall);
    long number = -1;
    unsigned long first_argument = 0;
    fields >> number >> std::hex >> first_argument; // "running" fails the read
    return fields && std::find(numbers.begin(), numbers.end(), number) != numbers.end() &&
           (first_argument == static_cast<unsigned long>(fd) || unguarded("descriptor"));
}

bool sleeps_reading_stdin(const std::string& syscall)
{
    return sleeps_in(syscall, {SYS_read}, STDIN_FILENO);
}

// The fields of "stat" from the one numbered `first`, counted from 0 for
// the state: those after the process's name, which is in parentheses and
// may hold anything. A stream that has failed where there is no name.
std::istringstream stat_fields(const std::string& stat, int first)
{
    const std::size_t name_end = stat.rfind(')');
    std::istringstream fields(name_end == std::string::npos ? "" : stat.substr(name_end + 1));
    if (name_end == std::string::npos) {
        fields.setstate(std::ios::failbit);
    }
    std::string skipped;
    for (int field = 0; field < first; ++field) {
        fields >> skipped;
    }
    return fields;
}

// Whether "stat" shows the process on its way out (PF_EXITING in its
// flags, field 6). A process killed in its read may sleep in its exit with
// the read's system call still in its registers, and have finished the
// read as "io" counts it.
bool exiting(const std::string& stat)
{
    constexpr unsigned long kExitingFlag = 0x4;
    std::istringstream fields = stat_fields(stat, 6);
    unsigned long flags = 0;
    return (fields >> flags) && (flags & kExitingFlag) != 0;
}

// The processor time, user and system, that "stat" shows the process has
// used: utime and stime, fields 11 and 12, in clock ticks.
std::optional<milliseconds> cpu_time(const std::string& stat)
{
    std::istringstream fields = stat_fields(stat, 11);
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> user >> system;
    static const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (!fields || ticks_per_second <= 0) {
        return std::nullopt;
    }
    return milliseconds((user + system) * 1000 / static_cast<unsigned long long>(ticks_per_second));
}

// "io" counts, as "syscr", the reads the process has finished.
std::optional<unsigned long long> finished_reads(const std::string& counts)
{
    std::istringstream lines(counts);
    std::string key;
    unsigned long long value = 0;
    while (lines >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return std::nullopt;
}

// What /proc shows of a program: the system call it is in, "running" when
// it sleeps in none, and the reads it has finished. Nothing where it is on
// its way out, its end then to come on the pidfd; `seen` says what it was.
struct Sleep {
    std::string syscall;
    unsigned long long reads = 0;
};

std::optional<Sleep> current_sleep(pid_t pid, std::string& seen)
{
    // The count of reads first: a sleep seen after it is at least as new.
    const std::optional<std::string> counts = read_proc(pid, "io");
    const std::optional<std::string> syscall = read_proc(pid, "syscall");
    if (!syscall || !counts) {
        // Readable while it lived (watch_problem() says so), so it is
        // ending.
        seen = std::string("its /proc files unreadable (") + std::strerror(errno) +
               "), as when it is ending";
        return std::nullopt;
    }
    const std::optional<unsigned long long> reads = finished_reads(*counts);
    if (!reads) {
        throw std::runtime_error("no syscr in " + proc_root() + "/" + std::to_string(pid) + "/io");
    }
    seen = "syscall " + escaped(*syscall) + ", reads finished " + std::to_string(*reads);
    // Read after the sleep was seen: an exit that the sleep is part of had
    // begun before it.
    const std::optional<std::string> stat = read_proc(pid, "stat");
    if (!stat || exiting(*stat)) {
        seen += ", on its way out";
        return std::nullopt;
    }
    return Sleep{*syscall, *reads};
}

} // namespace

// Where /proc is. A test moves it, to show what the suite does on a system
// whose /proc files of a process cannot be read.
const std::string& proc_root()
{
    static const std::string root = [] {
        const char* moved = std::getenv("FORMAT_DEMO_TEST_PROC_ROOT");
        return std::string(moved != nullptr ? moved : "/proc");
    }();
    return root;
}

// A small file of /proc/PID, whole; empty when it cannot be read, with
// errno saying why.
std::optional<std::string> read_proc(pid_t pid, const char* name)
{
    const std::string path = proc_root() + "/" + std::to_string(pid) + "/" + name;
    const Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::array<char, 4096> text{};
    const ssize_t got = file ? read(file.get(), text.data(), text.size()) : -1;
    if (got <= 0) {
        if (got == 0) {
            errno = ENODATA;
        }
        return std::nullopt;
    }
    return std::string(text.data(), static_cast<std::size_t>(got));
}

} // namespace harness

using namespace harness;

std::ostream& operator<<(std::ostream& os, Event::Kind kind)
{
    switch (kind) {
    case Event::WaitsForInput:
        return os << "waits for input";
    case Event::HeldInWrite:
        return os << "is held in a write to standard output";
    case Event::Ended:
        return os << "ended";
    case Event::TimedOut:
        break;
    }
    return os << "neither waited for input nor ended";
}

std::ostream& operator<<(std::ostream& os, const Event& event)
{
    os << event.kind;
    if (!event.detail.empty()) {
        os << "; " << event.detail;
    }
    return os;
}

const std::optional<std::string>& watch_problem()
{
    // A program whose standard input stays open cannot end, so a file that
    // cannot be read here cannot be read at all.
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        const Program program({Stdin::Pipe, Stdout::Pipe});
        const pid_t pid = program.pid();
        constexpr std::array<const char*, 2> names{"syscall", "io"};
        const auto* unreadable = std::find_if(
            names.begin(), names.end(), [pid](const char* name) { return !read_proc(pid, name); });
        if (unreadable == names.end()) {
            return std::nullopt;
        }
        const int error = errno;
        return "cannot read " + proc_root() + "/PID/" + *unreadable + " of a running program (" +
               std::strerror(error) + "), which the harness needs to see a program wait for input";
    }();
    return problem;
}

// Whether the program has used more processor time than any run needs.
bool Program::spins()
{
    if (!spun_.empty()) {
        return true;
    }
    if (status_ || Clock::now() < next_cpu_look_) {
        return false;
    }
    next_cpu_look_ = Clock::now() + kCpuLook;
    const std::optional<std::string> stat = read_proc(pid_, "stat");
    const std::optional<milliseconds> used = stat ? cpu_time(*stat) : std::nullopt;
    if (!used || *used < kCpuPatience) {
        return false;
    }
    spun_ = "it used " + std::to_string(used->count()) +
            " ms of processor time neither waiting for input nor ending";
    return true;
}

// Taken before the input goes in, so that the read that takes it counts.
// A pipe holds all that was written at once, and its queue shows what is
// left, so one read since the last input will do; a terminal's queue is
// filled a moment after the typing, a line a read, so every line typed
// since the last wait seen is counted.
void Program::note_input(std::string_view text)
{
    if (!terminal_ || reads_for_input_ == 0) {
        const std::optional<std::string> counts = read_proc(pid_, "io");
        reads_at_input_ = counts ? finished_reads(*counts) : std::nullopt;
        reads_for_input_ = 0;
    }
    const auto line_ends = static_cast<unsigned long long>(std::count_if(
        text.begin(), text.end(), [](char byte) { return byte == '\n' || byte == '\x04'; }));
    reads_for_input_ += terminal_ ? std::max(line_ends, 1ULL) : 1;
}

// Waits until the program ends or sleeps in a read of standard input with
// all input sent so far taken.
Event Program::next_event()
{
    // Where /proc cannot be read, no sleep can be seen: say so at once
    // rather than run out of patience.
    if (const std::optional<std::string>& problem = watch_problem()) {
        throw std::runtime_error(*problem);
    }
    Event event;
    await(
        [&] {
            if (ended()) {
                event.kind = Event::Ended;
                return true;
            }
            // Only once the queue is empty has the program taken what was
            // sent; a sleep in read after that is a new wait, not the old one.
            int queued = 0;
            const Fd& queue = terminal_ ? terminal_ : input_;
            if (queue) {
                check(ioctl(queue.get(), FIONREAD, &queued), "ioctl(FIONREAD)");
            }
            if (queued != 0 && !unguarded("queue")) {
                last_proc_ = std::to_string(queued) + " bytes of input not yet taken";
                return false;
            }
            const std::optional<Sleep> sleep = current_sleep(pid_, last_proc_);
            if (!sleep) {
                return false;
            }
            // A wakeup takes a moment to show, and a terminal passes input on
            // to its queue a moment after it is typed: until the reads that
            // the input takes have finished, the sleep seen may be an old
            // one.
            const bool woke = !reads_at_input_ || unguarded("reads") ||
                              sleep->reads >= *reads_at_input_ + reads_for_input_;
            if (woke && sleeps_reading_stdin(sleep->syscall)) {
                event.kind = Event::WaitsForInput;
                reads_for_input_ = 0;
                return true;
            }
            return false;
        },
        kTick);
    describe(event);
    return event;
}

// A timeout says what was seen meanwhile; an end, what the program or its
// launcher said on standard error, where a launcher's own failure shows.
void Program::describe(Event& event)
{
    if (event.kind == Event::TimedOut) {
        event.detail = seen();
    } else if (event.kind == Event::Ended) {
        collect();
        if (!err_.text.empty()) {
            event.detail = "on standard error " + escaped(err_.text);
        }
    }
}

Event Program::next_held_write()
{
    if (!launcher_tells_) {
        throw std::logic_error("a held write is known only from a launcher's channel");
    }
    Event event;
    await(
        [&] {
            if (launcher_.text.size() > holds_taken_) {
                ++holds_taken_;
                event.kind = Event::HeldInWrite;
            } else if (ended()) {
                event.kind = Event::Ended;
            } else if (const std::optional<Sleep> sleep = current_sleep(pid_, last_proc_);
                       sleep && sleeps_reading_stdin(sleep->syscall)) {
                // Past the write that was to be held: none is coming.
                event.kind = Event::WaitsForInput;
            }
            return event.kind != Event::TimedOut;
        },
        kPatience);
    describe(event);
    return event;
}

std::string Program::proc_file(const char* name) const
{
    std::optional<std::string> text = read_proc(pid_, name);
    if (!text) {
        fail(errno, proc_root() + "/" + std::to_string(pid_) + "/" + name);
    }
    return *std::move(text);
}

} // namespace format_demo::test
