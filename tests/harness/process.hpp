// SPDX-License-Identifier: MIT
// Runs format-demo as a user would: its own process, with standard input and
// output wired to pipes, files, devices or a terminal, watched from outside.
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace format_demo::test {

// The bound on every wait. Long enough that only a hung program runs into
// it; a wrong one is told apart by what it does, well before.
inline constexpr std::chrono::seconds kPatience{20};
// The processor time after which a program that neither waits nor ends is
// given up on: a run takes a few milliseconds of it, even under the
// sanitizers, so a program past this spins.
inline constexpr std::chrono::seconds kCpuPatience{2};
// The descriptor on which a launcher, given Wiring::launcher_channel, tells
// the harness what it does to the program.
inline constexpr int kLauncherChannel = 3;

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept;
    Fd& operator=(Fd&& other) noexcept;
    ~Fd();

    [[nodiscard]] int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

enum class Stdin {
    Pipe,     // the test writes to it and decides when it ends
    Null,     // /dev/null: at its end from the start
    Closed,   // no descriptor 0 at all
    Terminal, // a pseudo-terminal, the program's controlling terminal
};

enum class Stdout {
    Pipe,       // the test reads it
    Socket,     // a socket that keeps each write apart, read by the test
    BrokenPipe, // a pipe nobody reads: writing raises SIGPIPE
    File,       // a regular file, read back by the test
    Full,       // /dev/full: every write fails with ENOSPC
    Closed,     // no descriptor 1 at all
    Terminal,   // the same pseudo-terminal as standard input, which it needs
};

std::ostream& operator<<(std::ostream& os, Stdin input);
std::ostream& operator<<(std::ostream& os, Stdout out);

struct Wiring {
    Stdin in = Stdin::Pipe;
    Stdout out = Stdout::Pipe;
    std::vector<std::string> args{};
    // With Stdout::File: the program's RLIMIT_FSIZE. A write past it fails
    // with EFBIG, as on a full disk, while SIGXFSZ is ignored; at its
    // default action the kernel ends the program instead.
    std::optional<std::size_t> file_size_limit{};
    bool sigxfsz_ignored = true;
    // SIGPIPE ignored, as some shells and services leave it: a write to a
    // pipe with no reader then fails with EPIPE instead of ending the program.
    bool sigpipe_ignored = false;
    // SIGHUP ignored, as nohup leaves it: a terminal that hangs up then
    // fails the program's reads and writes instead of ending it.
    bool sighup_ignored = false;
    // Standard error on the same channel as standard output (Stdout::Pipe
    // or Socket), as `2>&1` puts it, so that their order shows.
    bool stderr_on_stdout = false;
    // Runs the program in its place, as the same process: the command line
    // before the program's path. For faults the wiring alone cannot make.
    std::vector<std::string> launcher{};
    // Gives the launcher, as descriptor kLauncherChannel, a pipe that the
    // harness reads: a byte on it says the launcher holds a write.
    bool launcher_channel = false;
    // NAME=VALUE entries added to the harness's own environment.
    std::vector<std::string> environment{};
    // With Stdin::Terminal: typed before the program starts, and so in the
    // terminal's input queue when it first reads.
    std::string typed_ahead{};
};

// How the process ended, as a shell would tell it.
struct Status {
    enum class Kind { Exited, Signalled, TimedOut };
    Kind kind = Kind::TimedOut;
    int value = 0;
    std::string detail{}; // why it timed out: what was seen of it

    static Status exited(int code) { return {Kind::Exited, code}; }
    static Status signalled(int signal) { return {Kind::Signalled, signal}; }

    friend bool operator==(const Status& lhs, const Status& rhs)
    {
        return lhs.kind == rhs.kind && lhs.value == rhs.value;
    }
    friend std::ostream& operator<<(std::ostream& os, const Status& status);
};

// What the program did next, seen from outside. Compares equal to its kind;
// a timeout says what was seen meanwhile, an end what came on standard
// error.
struct Event {
    enum Kind {
        WaitsForInput, // asleep in a read of standard input, all input sent so far taken
        HeldInWrite,   // held in a write to standard output, as its launcher says
        Ended,
        TimedOut, // neither, for all of kPatience or kCpuPatience
    };
    Kind kind = TimedOut;
    std::string detail{};

    friend bool operator==(const Event& event, Kind expected) { return event.kind == expected; }
    friend std::ostream& operator<<(std::ostream& os, const Event& event);
};
std::ostream& operator<<(std::ostream& os, Event::Kind kind);

// Shows bytes as a C++ literal would, so that control characters and the
// terminal's line breaks can be seen in a failure.
std::string escaped(std::string_view text);

// The program under test, as program.txt names it when configuring: the
// one the build made, or the one FORMAT_DEMO_PROGRAM names.
const std::string& program_under_test();

// `path` as the dynamic loader takes it whole in LD_PRELOAD, which it
// splits at spaces and colons with no escape: the path itself where it holds
// neither, or else a link to it in a folder of the harness's own, made for
// this run and removed at its end.
std::string preloadable(const std::string& path);

// The signals a program is started with ignored: all others are at their
// defaults.
sigset_t ignored_signals(const Wiring& wiring);

// Why the harness cannot see a program wait on this system (its /proc files
// cannot be read), or nothing when it can. Asked once, of a live program.
const std::optional<std::string>& watch_problem();

// Why the harness cannot open a pseudo-terminal here (a build chroot with
// no /dev/pts), or nothing when it can.
const std::optional<std::string>& terminal_problem();

// One running format-demo. Destroying it kills the process if it still runs.
class Program {
public:
    // Refuses, with the reason, a wiring it cannot serve.
    explicit Program(const Wiring& wiring);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&&) = delete;
    Program& operator=(Program&&) = delete;
    ~Program();

    [[nodiscard]] pid_t pid() const { return pid_; }

    // Writes to standard input: the pipe, or the terminal as if typed. Gives
    // the bytes written, fewer only where the program had closed it.
    std::size_t send(std::string_view text);
    // Ends standard input, as closing the pipe does.
    void close_input();

    // Waits until the program waits for input or ends. Throws, with the
    // reason, where watch_problem() says no wait can be seen.
    Event next_event();
    // Waits until the launcher says it holds a write to standard output,
    // or the program ends or waits for input, past any write to hold.
    // Needs Wiring::launcher_channel: a sleep in a write seen in /proc may
    // be one the launcher is about to let through.
    Event next_held_write();

    // Closes every descriptor of the terminal's other side that the harness
    // holds, as when a terminal window is closed: the terminal hangs up.
    void hang_up();

    // A file of /proc/PID, such as "status", read while the program runs.
    [[nodiscard]] std::string proc_file(const char* name) const;

    // All that has come on standard output (pipe, socket or terminal) so
    // far, or the whole file it goes to. Called while the program waits for
    // input or after it ended, this is all it has written.
    std::string output();
    // With Stdout::Socket: the same, cut into the writes that made it.
    std::vector<std::string> output_writes();
    // Waits until standard output holds `expected` or has stopped matching
    // it; returns what it holds. For text that does not come from the
    // program, such as the terminal's echo.
    std::string await_output(std::string_view expected);

    // All that has come on standard error so far, and the same cut into the
    // writes that made it.
    std::string errors();
    std::vector<std::string> error_writes();

    // Waits for the end, then for the end of its output; kills the process
    // if patience runs out first.
    Status wait_for_exit();
    // Whether it has ended, seen without waiting.
    bool ended();

    // Where one end of the program's standard output or error is read.
    struct Channel {
        Fd fd;
        bool messages = false; // a socket: each write arrives whole
        std::string text;
        std::vector<std::string> writes; // with `messages`
    };

private:
    template <class Done> bool await(Done done, std::chrono::milliseconds tick);
    void collect();
    std::size_t write_all(const Fd& fd, std::string_view text, const char* what);
    void mark_output(); // on a terminal: a marker behind all written so far
    void note_input(std::string_view text);
    void type_ahead(const std::string& text);
    [[nodiscard]] std::string seen() const; // why it was given up on, what was sent and seen
    void describe(Event& event);
    bool spins();

    pid_t pid_ = -1;
    Fd pidfd_;
    std::optional<Status> status_;
    // The reads it had finished before the input not yet seen taken, and
    // how many more that input takes.
    std::optional<unsigned long long> reads_at_input_;
    unsigned long long reads_for_input_ = 0;
    Fd input_;       // our end of standard input
    Fd terminal_;    // the terminal's slave side: its input queue, and a way to mark its output
    Fd output_file_; // the file standard output goes to
    Channel out_;
    Channel err_;
    Channel launcher_;
    bool launcher_tells_ = false;
    std::size_t holds_taken_ = 0; // of the bytes on launcher_, one a hold
    std::string sent_;            // all input sent
    std::string last_proc_;       // what /proc last showed of the program
    std::string spun_;            // set when it has used kCpuPatience
    std::chrono::steady_clock::time_point next_cpu_look_{};
};

struct Outcome {
    std::string out;
    std::string err;
    std::vector<std::string> error_writes;
    Status status;
};

// Runs to the end with `input` on standard input (when it is a pipe).
Outcome run(const Wiring& wiring, std::string_view input = {});

} // namespace format_demo::test
