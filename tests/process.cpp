#include "process.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace format_demo::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

int check(int result, const char* what)
{
    if (result < 0) {
        fail(errno, what);
    }
    return result;
}

// posix_spawn and friends return the error instead of setting errno.
void check_spawn(int error, const char* what)
{
    if (error != 0) {
        fail(error, what);
    }
}

// Moves a new descriptor above 0..2, so that a test run without standard
// input or output cannot have a pipe land where the program's own go, and
// marks it close-on-exec so the program inherits only what it is given.
Fd above_stdio(int fd, const char* what)
{
    check(fd, what);
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    if (moved < 0) {
        fail(error, "fcntl(F_DUPFD_CLOEXEC)");
    }
    return Fd(moved);
}

struct Pipe {
    Fd read;
    Fd write;
};

Pipe make_pipe()
{
    std::array<int, 2> fds{-1, -1};
    check(pipe2(fds.data(), O_CLOEXEC), "pipe2");
    return {above_stdio(fds[0], "pipe2"), above_stdio(fds[1], "pipe2")};
}

class FileActions {
public:
    FileActions() { check_spawn(posix_spawn_file_actions_init(&actions_), "file actions"); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    FileActions(FileActions&&) = delete;
    FileActions& operator=(FileActions&&) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }

    void dup2(int from, int to)
    {
        check_spawn(posix_spawn_file_actions_adddup2(&actions_, from, to), "adddup2");
    }
    void open(int fd, const char* path, int flags)
    {
        check_spawn(posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0), "addopen");
    }
    void close(int fd)
    {
        check_spawn(posix_spawn_file_actions_addclose(&actions_, fd), "addclose");
    }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
public:
    explicit SpawnAttributes(bool new_session)
    {
        check_spawn(posix_spawnattr_init(&attributes_), "spawn attributes");
        // The harness ignores SIGPIPE for itself; the program must get the
        // default action and an empty signal mask, as from a shell.
        sigset_t none;
        sigset_t pipe;
        sigemptyset(&none);
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        check_spawn(posix_spawnattr_setsigmask(&attributes_, &none), "setsigmask");
        check_spawn(posix_spawnattr_setsigdefault(&attributes_, &pipe), "setsigdefault");
        int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (new_session) {
            flags |= POSIX_SPAWN_SETSID;
        }
        check_spawn(posix_spawnattr_setflags(&attributes_, static_cast<short>(flags)), "setflags");
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    SpawnAttributes(SpawnAttributes&&) = delete;
    SpawnAttributes& operator=(SpawnAttributes&&) = delete;
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }

    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

// Writing to a pipe whose reader is gone must fail with EPIPE in the
// harness, not kill it.
void ignore_sigpipe()
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    if (!ignored) {
        throw std::runtime_error("cannot ignore SIGPIPE");
    }
}

// Linux shows in /proc which system call a sleeping process is in.
bool sleeps_reading_stdin(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path + ", needed to see the program wait");
    }
    long number = -1;
    unsigned long first_argument = 1;
    file >> number >> std::hex >> first_argument; // "running" fails the read
    return file && number == SYS_read && first_argument == 0;
}

} // namespace

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd()
{
    reset();
}

void Fd::reset()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

Status Status::from_wait(int wait_status)
{
    if (WIFEXITED(wait_status)) {
        return exited(WEXITSTATUS(wait_status));
    }
    return signalled(WTERMSIG(wait_status));
}

std::ostream& operator<<(std::ostream& os, const Status& status)
{
    switch (status.kind) {
    case Status::Kind::Exited:
        return os << "exit status " << status.value;
    case Status::Kind::Signalled:
        return os << "killed by signal " << status.value << " (" << strsignal(status.value) << ")";
    case Status::Kind::TimedOut:
        break;
    }
    return os << "still running after " << kPatience.count() << " s";
}

Program::Program(const Wiring& wiring)
{
    ignore_sigpipe();
    FileActions actions;
    std::vector<Fd> child_ends; // closed here once the program has its copies

    switch (wiring.in) {
    case Stdin::Pipe: {
        Pipe pipe = make_pipe();
        actions.dup2(pipe.read.get(), STDIN_FILENO);
        child_ends.push_back(std::move(pipe.read));
        input_ = std::move(pipe.write);
        break;
    }
    case Stdin::Null:
        actions.open(STDIN_FILENO, "/dev/null", O_RDONLY);
        break;
    case Stdin::Closed:
        actions.close(STDIN_FILENO);
        break;
    case Stdin::Terminal: {
        input_ = above_stdio(posix_openpt(O_RDWR | O_NOCTTY), "posix_openpt");
        check(grantpt(input_.get()), "grantpt");
        check(unlockpt(input_.get()), "unlockpt");
        const char* name = ptsname(input_.get());
        if (name == nullptr) {
            fail(errno, "ptsname");
        }
        terminal_ = above_stdio(::open(name, O_RDWR | O_NOCTTY), "open terminal");
        output_ = above_stdio(dup(input_.get()), "dup");
        // Opened by a session leader, it becomes its controlling terminal.
        actions.open(STDIN_FILENO, name, O_RDWR);
        break;
    }
    }

    switch (wiring.out) {
    case Stdout::Pipe: {
        Pipe pipe = make_pipe();
        actions.dup2(pipe.write.get(), STDOUT_FILENO);
        child_ends.push_back(std::move(pipe.write));
        output_ = std::move(pipe.read);
        break;
    }
    case Stdout::BrokenPipe: {
        Pipe pipe = make_pipe(); // its read end closes before the program starts
        actions.dup2(pipe.write.get(), STDOUT_FILENO);
        child_ends.push_back(std::move(pipe.write));
        break;
    }
    case Stdout::File: {
        std::string path = (std::filesystem::temp_directory_path() / "format-demo-XXXXXX").string();
        output_file_ = above_stdio(mkostemp(path.data(), O_CLOEXEC), "mkostemp");
        unlink(path.c_str());
        actions.dup2(output_file_.get(), STDOUT_FILENO);
        break;
    }
    case Stdout::Full:
        actions.open(STDOUT_FILENO, "/dev/full", O_WRONLY);
        break;
    case Stdout::Closed:
        actions.close(STDOUT_FILENO);
        break;
    case Stdout::Terminal:
        if (wiring.in != Stdin::Terminal) {
            throw std::logic_error(
                "standard output on the terminal needs standard input there too");
        }
        actions.dup2(STDIN_FILENO, STDOUT_FILENO);
        break;
    }

    Pipe error_pipe = make_pipe();
    actions.dup2(error_pipe.write.get(), STDERR_FILENO);
    child_ends.push_back(std::move(error_pipe.write));
    error_ = std::move(error_pipe.read);

    std::vector<std::string> args{FORMAT_DEMO_EXECUTABLE};
    args.insert(args.end(), wiring.args.begin(), wiring.args.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](std::string& arg) { return arg.data(); });
    argv.push_back(nullptr);

    const SpawnAttributes attributes(wiring.in == Stdin::Terminal);
    check_spawn(
        posix_spawn(&pid_, argv.front(), actions.get(), attributes.get(), argv.data(), environ),
        "posix_spawn " FORMAT_DEMO_EXECUTABLE);
}

Program::~Program()
{
    if (!status_ && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Program::send(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(input_.get(), text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EPIPE) {
            return; // the program no longer reads, as a user may find
        }
        check(static_cast<int>(written), "write to standard input");
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Program::close_input()
{
    if (!terminal_) {
        input_.reset();
    }
}

// Collects whatever the program writes to standard output and error, waiting
// up to `timeout` for some. False when there is nothing left to watch.
bool Program::pump(milliseconds timeout)
{
    if (!output_ && !error_) {
        return false;
    }
    std::array<pollfd, 2> watched{pollfd{output_.get(), POLLIN, 0},
                                  pollfd{error_.get(), POLLIN, 0}};
    const std::array<std::pair<Fd*, std::string*>, 2> streams{
        {{&output_, &out_}, {&error_, &err_}}};
    const int ready = poll(watched.data(), watched.size(), static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) {
        return true;
    }
    check(ready, "poll");
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (watched.at(i).revents == 0) {
            continue;
        }
        auto [fd, text] = streams.at(i);
        std::array<char, 4096> chunk{};
        const ssize_t got = read(fd->get(), chunk.data(), chunk.size());
        if (got > 0) {
            text->append(chunk.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno == EIO) { // EIO: a terminal with no one left on it
            fd->reset();
        } else if (errno != EINTR && errno != EAGAIN) {
            check(-1, "read output");
        }
    }
    return true;
}

bool Program::ended()
{
    if (status_) {
        return true;
    }
    int wait_status = 0;
    if (check(waitpid(pid_, &wait_status, WNOHANG), "waitpid") == pid_) {
        status_ = Status::from_wait(wait_status);
    }
    return status_.has_value();
}

std::string Program::read_output(std::size_t size)
{
    if (!output_ && out_read_ == out_.size()) {
        throw std::logic_error("standard output is not watched or has ended");
    }
    const auto deadline = Clock::now() + kPatience;
    while (out_.size() - out_read_ < size && output_ && Clock::now() < deadline) {
        pump(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    }
    std::string got = out_.substr(out_read_, size);
    out_read_ += got.size();
    return got;
}

bool Program::waits_for_input()
{
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        if (ended()) {
            return false;
        }
        // Only once the queue is empty has the program taken what was sent;
        // a sleep in read after that is a new wait, not the old one.
        int queued = 0;
        const Fd& queue = terminal_ ? terminal_ : input_;
        if (queue) {
            check(ioctl(queue.get(), FIONREAD, &queued), "ioctl(FIONREAD)");
        }
        if (queued == 0 && sleeps_reading_stdin(pid_)) {
            return true;
        }
        if (!pump(milliseconds(1))) {
            poll(nullptr, 0, 1);
        }
    }
    return false;
}

std::string Program::errors_so_far()
{
    while (error_) {
        pollfd watched{error_.get(), POLLIN, 0};
        if (check(poll(&watched, 1, 0), "poll") == 0) {
            break;
        }
        pump(milliseconds(0));
    }
    return err_;
}

Status Program::wait_for_exit()
{
    // Standard error closes when the program ends; the pipe says so at once.
    const auto deadline = Clock::now() + kPatience;
    while (error_ && Clock::now() < deadline) {
        pump(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    }
    if (!ended()) {
        if (error_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = Status{};
            return *status_;
        }
        int wait_status = 0;
        check(waitpid(pid_, &wait_status, 0), "waitpid");
        status_ = Status::from_wait(wait_status);
    }
    // With the program gone and our side of the terminal closed, the
    // terminal reads out what is left and then reports its end.
    terminal_.reset();
    while (output_ && Clock::now() < deadline) {
        pump(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    }
    return *status_;
}

std::string Program::rest_of_output()
{
    if (output_file_) {
        struct stat info {};
        check(fstat(output_file_.get(), &info), "fstat");
        std::string content(static_cast<std::size_t>(info.st_size), '\0');
        check(static_cast<int>(pread(output_file_.get(), content.data(), content.size(), 0)),
              "pread");
        return content;
    }
    std::string rest = out_.substr(out_read_);
    out_read_ = out_.size();
    return rest;
}

std::string Program::errors()
{
    return err_;
}

Outcome run(const Wiring& wiring, std::string_view input)
{
    Program program(wiring);
    program.send(input);
    program.close_input();
    Outcome outcome;
    outcome.status = program.wait_for_exit();
    outcome.out = program.rest_of_output();
    outcome.err = program.errors();
    return outcome;
}

} // namespace format_demo::test
