// Runs format-demo as a user would: its own process, with standard input and
// output wired to pipes, files, devices or a terminal, watched from outside.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace format_demo::test {

// Long enough that only a hung program runs into it.
inline constexpr std::chrono::seconds kPatience{20};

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
    Terminal, // a pseudo-terminal, shared with standard output
};

enum class Stdout {
    Pipe,       // the test reads it
    BrokenPipe, // a pipe nobody reads: writing raises SIGPIPE
    File,       // a regular file, read back after the run
    Full,       // /dev/full: every write fails with ENOSPC
    Closed,     // no descriptor 1 at all
    Terminal,   // the same pseudo-terminal as standard input
};

struct Wiring {
    Stdin in = Stdin::Pipe;
    Stdout out = Stdout::Pipe;
    std::vector<std::string> args;
};

// How the process ended, as a shell would tell it.
struct Status {
    enum class Kind { Exited, Signalled, TimedOut };
    Kind kind = Kind::TimedOut;
    int value = 0;

    static Status exited(int code) { return {Kind::Exited, code}; }
    static Status signalled(int signal) { return {Kind::Signalled, signal}; }
    static Status from_wait(int wait_status);

    friend bool operator==(const Status& lhs, const Status& rhs)
    {
        return lhs.kind == rhs.kind && lhs.value == rhs.value;
    }
    friend std::ostream& operator<<(std::ostream& os, const Status& status);
};

// One running format-demo. Destroying it kills the process if it still runs.
class Program {
public:
    explicit Program(const Wiring& wiring);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&&) = delete;
    Program& operator=(Program&&) = delete;
    ~Program();

    // Writes to standard input: the pipe, or the terminal as if typed.
    void send(std::string_view text);
    // Ends standard input, as closing the pipe does.
    void close_input();

    // Waits until `size` bytes have come on standard output (pipe or
    // terminal), or it ends, or patience runs out; returns what came.
    std::string read_output(std::size_t size);

    // Waits until the program sleeps in a read of standard input with all
    // input sent so far consumed. False if it ended instead, or never did.
    bool waits_for_input();

    // What has come on standard error so far, without waiting.
    std::string errors_so_far();

    // Waits for the end; kills the process if patience runs out first.
    Status wait_for_exit();

    // After wait_for_exit: all of standard output not yet read (the file's
    // whole content when it went to a file) and all of standard error.
    std::string rest_of_output();
    std::string errors();

private:
    bool pump(std::chrono::milliseconds timeout);
    bool ended();

    pid_t pid_ = -1;
    std::optional<Status> status_;
    Fd input_;       // our end of standard input
    Fd output_;      // our end of standard output
    Fd error_;       // our end of standard error
    Fd terminal_;    // the terminal's slave side, kept to look at its queue
    Fd output_file_; // the file standard output went to
    std::string out_;
    std::string err_;
    std::size_t out_read_ = 0;
};

struct Outcome {
    std::string out;
    std::string err;
    Status status;
};

// Runs to the end with `input` on standard input (when it is a pipe).
Outcome run(const Wiring& wiring, std::string_view input = {});

} // namespace format_demo::test
