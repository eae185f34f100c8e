// SPDX-License-Identifier: MIT
#include "process.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

// For waits on a condition that no descriptor signals, such as a process
// falling asleep: how often to look again.
constexpr milliseconds kTick{1};
// How often the harness looks at the processor time a program has used.
constexpr milliseconds kCpuLook{100};

[[noreturn]] void fail(int error, const std::string& what)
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

// The harness never blocks on its own ends: every wait goes through poll,
// with a bound.
Fd non_blocking(Fd fd)
{
    const int flags = check(fcntl(fd.get(), F_GETFL), "fcntl(F_GETFL)");
    check(fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK), "fcntl(F_SETFL)");
    return fd;
}

struct Pair {
    Fd ours;
    Fd theirs;
};

// A pipe; `program_reads` says which end the program gets.
Pair make_pipe(bool program_reads)
{
    std::array<int, 2> fds{-1, -1};
    check(pipe2(fds.data(), O_CLOEXEC), "pipe2");
    Fd read = above_stdio(fds[0], "pipe2");
    Fd write = above_stdio(fds[1], "pipe2");
    if (program_reads) {
        return {non_blocking(std::move(write)), std::move(read)};
    }
    return {non_blocking(std::move(read)), std::move(write)};
}

// A socket that keeps each write apart as a message of its own.
Pair make_message_socket()
{
    std::array<int, 2> fds{-1, -1};
    check(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds.data()), "socketpair");
    return {above_stdio(fds[0], "socketpair"), above_stdio(fds[1], "socketpair")};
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
    SpawnAttributes(bool new_session, const sigset_t& ignored)
    {
        check_spawn(posix_spawnattr_init(&attributes_), "spawn attributes");
        // The harness ignores SIGPIPE, SIGXFSZ and SIGHUP for itself, and
        // may have been started with others ignored (SIGINT and SIGQUIT, in
        // the background of a shell); the program gets every signal at its
        // default and an empty signal mask, as from an interactive shell,
        // but those the test asks to stay ignored.
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigfillset(&defaults);
        for (int signal = 1; signal < NSIG; ++signal) {
            if (sigismember(&ignored, signal) == 1) {
                sigdelset(&defaults, signal);
            }
        }
        check_spawn(posix_spawnattr_setsigmask(&attributes_, &none), "setsigmask");
        check_spawn(posix_spawnattr_setsigdefault(&attributes_, &defaults), "setsigdefault");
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

// Lowers this process's file-size limit while it lives, so that a program
// spawned meanwhile inherits it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t size)
    {
        check(getrlimit(RLIMIT_FSIZE, &saved_), "getrlimit");
        rlimit lowered = saved_;
        lowered.rlim_cur = size;
        check(setrlimit(RLIMIT_FSIZE, &lowered), "setrlimit");
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    FileSizeLimit(FileSizeLimit&&) = delete;
    FileSizeLimit& operator=(FileSizeLimit&&) = delete;
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// A pipe whose reader is gone must fail a write with EPIPE in the harness,
// and a write past a file-size limit with EFBIG, not kill it; a program
// spawned with one of these or SIGHUP to stay ignored inherits it so.
void ignore_signals()
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR &&
                                std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
                                std::signal(SIGHUP, SIG_IGN) != SIG_ERR;
    if (!ignored) {
        throw std::runtime_error("cannot ignore SIGPIPE, SIGXFSZ and SIGHUP");
    }
}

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

// "syscall" holds the number of the system call the process sleeps in and
// then its arguments, or "running" when it is not asleep.
bool sleeps_in(const std::string& syscall, std::initializer_list<long> numbers, int fd)
{
    std::istringstream fields(syscall);
    long number = -1;
    unsigned long first_argument = 0;
    fields >> number >> std::hex >> first_argument; // "running" fails the read
    return fields && std::find(numbers.begin(), numbers.end(), number) != numbers.end() &&
           first_argument == static_cast<unsigned long>(fd);
}

bool sleeps_reading_stdin(const std::string& syscall)
{
    return sleeps_in(syscall, {SYS_read}, STDIN_FILENO);
}

bool sleeps_writing_stdout(const std::string& syscall)
{
    return sleeps_in(syscall, {SYS_write, SYS_writev}, STDOUT_FILENO);
}

// The processor time, user and system, that "stat" shows the process has
// used. Its fields after the name, which is in parentheses and may hold
// anything: state, then ten others, then utime and stime in clock ticks.
std::optional<milliseconds> cpu_time(const std::string& stat)
{
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(name_end + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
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

// What poll is to wait for at most: never past the deadline, and never
// negative, which poll would take as no bound at all.
int poll_timeout(Clock::time_point deadline, milliseconds tick)
{
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp(left, milliseconds(0), tick).count());
}

// Takes in, without waiting, all that has come on one of the program's
// output channels.
void drain(Program::Channel& channel, const char* what)
{
    while (channel.fd && !channel.messages) {
        std::array<char, 4096> chunk{};
        const ssize_t got = read(channel.fd.get(), chunk.data(), chunk.size());
        if (got > 0) {
            channel.text.append(chunk.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno == EIO) { // EIO: a terminal with no one left on it
            channel.fd.reset();
        } else if (errno == EAGAIN) {
            return;
        } else if (errno != EINTR) {
            fail(errno, what);
        }
    }
    while (channel.fd) {
        // MSG_TRUNC has the peek tell the whole length of the next write.
        std::array<char, 1> probe{};
        const ssize_t size =
            recv(channel.fd.get(), probe.data(), 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (size > 0) {
            std::string message(static_cast<std::size_t>(size), '\0');
            check(recv(channel.fd.get(), message.data(), message.size(), 0), what);
            channel.text += message;
            channel.writes.push_back(std::move(message));
        } else if (size == 0) {
            channel.fd.reset();
        } else if (errno == EAGAIN) {
            return;
        } else if (errno != EINTR) {
            fail(errno, what);
        }
    }
}

Status from_wait(int wait_status)
{
    if (WIFEXITED(wait_status)) {
        return Status::exited(WEXITSTATUS(wait_status));
    }
    return Status::signalled(WTERMSIG(wait_status));
}

} // namespace

std::string escaped(std::string_view text)
{
    std::ostringstream shown;
    shown << '"';
    for (const char byte : text) {
        if (byte == '\n') {
            shown << "\\n";
        } else if (byte == '\r') {
            shown << "\\r";
        } else if (byte == '"' || byte == '\\') {
            shown << '\\' << byte;
        } else if (static_cast<unsigned char>(byte) < 0x20 ||
                   static_cast<unsigned char>(byte) >= 0x7f) {
            shown << "\\x" << std::hex << std::setw(2) << std::setfill('0')
                  << static_cast<unsigned>(static_cast<unsigned char>(byte)) << std::dec;
        } else {
            shown << byte;
        }
    }
    shown << '"';
    return shown.str();
}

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

std::ostream& operator<<(std::ostream& os, Stdin input)
{
    constexpr std::array<const char*, 4> names{"a pipe", "/dev/null", "closed", "a terminal"};
    return os << "standard input " << names.at(static_cast<std::size_t>(input));
}

std::ostream& operator<<(std::ostream& os, Stdout out)
{
    constexpr std::array<const char*, 7> names{"a pipe",    "a socket",  "a pipe with no reader",
                                               "a file",    "/dev/full", "closed",
                                               "a terminal"};
    return os << "standard output " << names.at(static_cast<std::size_t>(out));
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
    return os << "still running when given up on; " << status.detail;
}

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

sigset_t ignored_signals(const Wiring& wiring)
{
    sigset_t ignored;
    sigemptyset(&ignored);
    if (wiring.sigpipe_ignored) {
        sigaddset(&ignored, SIGPIPE);
    }
    if (wiring.file_size_limit && wiring.sigxfsz_ignored) {
        sigaddset(&ignored, SIGXFSZ);
    }
    if (wiring.sighup_ignored) {
        sigaddset(&ignored, SIGHUP);
    }
    return ignored;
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

Program::Program(const Wiring& wiring)
{
    ignore_signals();
    if (wiring.file_size_limit && wiring.out != Stdout::File) {
        throw std::invalid_argument("a file-size limit needs standard output on a file");
    }
    if (wiring.stderr_on_stdout && wiring.out != Stdout::Pipe && wiring.out != Stdout::Socket) {
        throw std::invalid_argument("standard error shares a pipe or a socket only");
    }
    // Either both on the terminal or neither: the harness reads the
    // terminal's output only where it also types the program's input.
    if ((wiring.in == Stdin::Terminal) != (wiring.out == Stdout::Terminal)) {
        std::ostringstream refused;
        refused << "cannot serve " << wiring.in << " with " << wiring.out
                << ": a terminal is served for both or neither";
        throw std::invalid_argument(refused.str());
    }
    FileActions actions;
    std::vector<Fd> child_ends; // closed here once the program has its copies

    switch (wiring.in) {
    case Stdin::Pipe: {
        Pair pipe = make_pipe(true);
        actions.dup2(pipe.theirs.get(), STDIN_FILENO);
        child_ends.push_back(std::move(pipe.theirs));
        input_ = std::move(pipe.ours);
        break;
    }
    case Stdin::Null:
        actions.open(STDIN_FILENO, "/dev/null", O_RDONLY);
        break;
    case Stdin::Closed:
        actions.close(STDIN_FILENO);
        break;
    case Stdin::Terminal: {
        input_ = non_blocking(above_stdio(posix_openpt(O_RDWR | O_NOCTTY), "posix_openpt"));
        check(grantpt(input_.get()), "grantpt");
        check(unlockpt(input_.get()), "unlockpt");
        const char* name = ptsname(input_.get());
        if (name == nullptr) {
            fail(errno, "ptsname");
        }
        terminal_ = non_blocking(above_stdio(::open(name, O_RDWR | O_NOCTTY), "open terminal"));
        out_.fd = above_stdio(dup(input_.get()), "dup");
        // Opened by a session leader, it becomes its controlling terminal.
        actions.open(STDIN_FILENO, name, O_RDWR);
        type_ahead(wiring.typed_ahead);
        break;
    }
    }

    switch (wiring.out) {
    case Stdout::Pipe:
    case Stdout::BrokenPipe: { // the read end of a broken pipe closes before the program starts
        Pair pipe = make_pipe(false);
        actions.dup2(pipe.theirs.get(), STDOUT_FILENO);
        child_ends.push_back(std::move(pipe.theirs));
        if (wiring.out == Stdout::Pipe) {
            out_.fd = std::move(pipe.ours);
        }
        break;
    }
    case Stdout::Socket: {
        Pair socket = make_message_socket();
        actions.dup2(socket.theirs.get(), STDOUT_FILENO);
        child_ends.push_back(std::move(socket.theirs));
        out_.fd = std::move(socket.ours);
        out_.messages = true;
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
        actions.dup2(STDIN_FILENO, STDOUT_FILENO);
        break;
    }

    if (wiring.stderr_on_stdout) {
        actions.dup2(STDOUT_FILENO, STDERR_FILENO);
    } else {
        Pair error_socket = make_message_socket();
        actions.dup2(error_socket.theirs.get(), STDERR_FILENO);
        child_ends.push_back(std::move(error_socket.theirs));
        err_.fd = std::move(error_socket.ours);
        err_.messages = true;
    }

    std::vector<std::string> args = wiring.launcher;
    args.emplace_back(FORMAT_DEMO_EXECUTABLE);
    args.insert(args.end(), wiring.args.begin(), wiring.args.end());
    // An inherited variable that the test sets is left out: getenv takes the
    // first of a name, the dynamic loader the last.
    std::vector<std::string> environment(wiring.environment);
    const auto set_by_test = [&wiring](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(
            wiring.environment.begin(), wiring.environment.end(),
            [name](std::string_view own) { return own.substr(0, name.size()) == name; });
    };
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): environ is a C array
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!set_by_test(*entry)) {
            environment.emplace_back(*entry);
        }
    }
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        list.reserve(strings.size() + 1);
        std::transform(strings.begin(), strings.end(), std::back_inserter(list),
                       [](std::string& text) { return text.data(); });
        list.push_back(nullptr);
        return list;
    };
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(environment);

    const SpawnAttributes attributes(wiring.in == Stdin::Terminal, ignored_signals(wiring));
    {
        std::optional<FileSizeLimit> limit;
        if (wiring.file_size_limit) {
            limit.emplace(*wiring.file_size_limit);
        }
        check_spawn(posix_spawn(&pid_, argv.front(), actions.get(), attributes.get(), argv.data(),
                                envp.data()),
                    ("posix_spawn " + args.front()).c_str());
    }
    // Through syscall(): glibc 2.36 declares pidfd_open without C linkage.
    pidfd_ = above_stdio(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)), "pidfd_open");
}

Program::~Program()
{
    if (!status_ && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// The one wait loop: takes in what the program writes and notes its end,
// until `done` holds, or patience or the processor time allowed runs out.
// Sleeps in poll on the program's output, standard error and end, looking
// again at least every `tick` and every kCpuLook.
template <class Done> bool Program::await(Done done, milliseconds tick)
{
    const auto deadline = Clock::now() + kPatience;
    while (true) {
        collect();
        if (done()) {
            return true;
        }
        if (spins()) {
            return false;
        }
        const int timeout = poll_timeout(deadline, std::min(tick, kCpuLook));
        if (timeout == 0 && Clock::now() >= deadline) {
            return false;
        }
        std::array<pollfd, 3> watched{pollfd{out_.fd.get(), POLLIN, 0},
                                      pollfd{err_.fd.get(), POLLIN, 0},
                                      pollfd{status_ ? -1 : pidfd_.get(), POLLIN, 0}};
        if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            fail(errno, "poll");
        }
    }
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

// Takes in, without waiting, all that has come on standard output and
// error, and notes whether the program has ended.
void Program::collect()
{
    drain(out_, "read standard output");
    drain(err_, "read standard error");
    ended();
}

bool Program::ended()
{
    if (status_) {
        return true;
    }
    int wait_status = 0;
    if (check(waitpid(pid_, &wait_status, WNOHANG), "waitpid") == pid_) {
        status_ = from_wait(wait_status);
    }
    return status_.has_value();
}

// Writes all of `text`, waiting for room while it takes in the program's
// output. A reader that has gone ends it early, as a user may find.
void Program::write_all(const Fd& fd, std::string_view text, const char* what)
{
    const bool written_all = await(
        [&] {
            while (!text.empty()) {
                const ssize_t written = write(fd.get(), text.data(), text.size());
                if (written >= 0) {
                    text.remove_prefix(static_cast<std::size_t>(written));
                } else if (errno == EAGAIN) {
                    return false; // full until the other side reads
                } else if (errno == EPIPE) {
                    return true;
                } else if (errno != EINTR) {
                    fail(errno, what);
                }
            }
            return true;
        },
        kTick);
    if (!written_all) {
        throw std::runtime_error(std::string(what) + ": still no room " + seen());
    }
}

// Types a line before there is a program to read it, and waits until the
// terminal holds it ready to be read.
void Program::type_ahead(const std::string& text)
{
    if (text.empty()) {
        return;
    }
    if (text.back() != '\n') {
        throw std::invalid_argument("text typed ahead must end with a line break");
    }
    if (write(input_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        fail(errno, "type ahead on the terminal");
    }
    sent_ += text;
    pollfd line{terminal_.get(), POLLIN, 0};
    const auto bound = std::chrono::duration_cast<milliseconds>(kPatience);
    if (check(poll(&line, 1, static_cast<int>(bound.count())), "poll") == 0) {
        throw std::runtime_error("the line typed ahead did not reach the terminal's queue");
    }
}

void Program::send(std::string_view text)
{
    if (!text.empty()) {
        note_input();
    }
    sent_ += text;
    write_all(input_, text, "write to standard input");
}

void Program::hang_up()
{
    if (!terminal_) {
        throw std::logic_error("only a terminal hangs up");
    }
    input_.reset();
    out_.fd.reset();
}

std::string Program::proc_file(const char* name) const
{
    std::optional<std::string> text = read_proc(pid_, name);
    if (!text) {
        fail(errno, proc_root() + "/" + std::to_string(pid_) + "/" + name);
    }
    return *std::move(text);
}

void Program::close_input()
{
    if (!terminal_ && input_) {
        note_input();
        input_.reset();
    }
}

// Taken before the input goes in, so that the read that takes it counts.
void Program::note_input()
{
    if (const std::optional<std::string> counts = read_proc(pid_, "io")) {
        reads_at_input_ = finished_reads(*counts);
    }
}

Event Program::next_event()
{
    return next_sleep(Event::WaitsForInput);
}

Event Program::next_held_write()
{
    return next_sleep(Event::HeldInWrite);
}

// Waits until the program ends or sleeps in the system call that `asleep`
// names: a read of standard input with all input sent so far taken, or a
// write to standard output.
Event Program::next_sleep(Event::Kind asleep)
{
    // Where /proc cannot be read, no sleep can be seen: say so at once
    // rather than run out of patience.
    if (const std::optional<std::string>& problem = watch_problem()) {
        throw std::runtime_error(*problem);
    }
    const bool reading = asleep == Event::WaitsForInput;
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
            if (reading && queue) {
                check(ioctl(queue.get(), FIONREAD, &queued), "ioctl(FIONREAD)");
            }
            if (queued != 0) {
                last_proc_ = std::to_string(queued) + " bytes of input not yet taken";
                return false;
            }
            // The count of reads first: a sleep seen after it is at least as new.
            const std::optional<std::string> counts = read_proc(pid_, "io");
            const std::optional<std::string> syscall = read_proc(pid_, "syscall");
            if (!syscall || !counts) {
                // Readable while it lived (watch_problem() says so), so it
                // is on its way out: its end comes on the pidfd.
                last_proc_ = std::string("its /proc files unreadable (") + std::strerror(errno) +
                             "), as when it is ending";
                return false;
            }
            const std::optional<unsigned long long> reads = finished_reads(*counts);
            if (!reads) {
                throw std::runtime_error("no syscr in " + proc_root() + "/" + std::to_string(pid_) +
                                         "/io");
            }
            last_proc_ =
                "syscall " + escaped(*syscall) + ", reads finished " + std::to_string(*reads);
            if (!reading && sleeps_writing_stdout(*syscall)) {
                event.kind = asleep;
                return true;
            }
            if (!reading) {
                return false;
            }
            // A wakeup takes a moment to show: until a read has finished
            // since the last input, the sleep seen may still be the old one.
            const bool woke = !reads_at_input_ || *reads > *reads_at_input_;
            if (woke && sleeps_reading_stdin(*syscall)) {
                event.kind = asleep;
                return true;
            }
            return false;
        },
        kTick);
    if (event.kind == Event::TimedOut) {
        event.detail = seen();
    }
    return event;
}

std::string Program::seen() const
{
    std::string text = spun_.empty() ? "after " + std::to_string(kPatience.count()) + " s" : spun_;
    text += "; sent " + escaped(sent_) + ", came back " + escaped(out_.text);
    if (!err_.text.empty()) {
        text += " and on standard error " + escaped(err_.text);
    }
    if (!last_proc_.empty()) {
        text += "; last seen: " + last_proc_;
    }
    return text;
}

// A terminal passes on what is written to it in order, but not at once:
// what comes back after a marker written now is all that came before it.
void Program::mark_output()
{
    static constexpr std::string_view marker{"\0format-demo-test\0", 18};
    const std::size_t from = out_.text.size();
    write_all(terminal_, marker, "write to the terminal");
    std::size_t found = std::string::npos;
    const auto arrived = [&] {
        found = out_.text.find(marker, from);
        return found != std::string::npos;
    };
    if (!await(arrived, kPatience)) {
        throw std::runtime_error("the terminal did not pass on its output in time; " + seen());
    }
    out_.text.erase(found, marker.size());
}

std::string Program::output()
{
    if (output_file_) {
        struct stat info {};
        check(fstat(output_file_.get(), &info), "fstat");
        std::string content(static_cast<std::size_t>(info.st_size), '\0');
        check(pread(output_file_.get(), content.data(), content.size(), 0), "pread");
        return content;
    }
    if (terminal_ && out_.fd) {
        mark_output();
    }
    collect();
    return out_.text;
}

std::vector<std::string> Program::output_writes()
{
    if (!out_.messages) {
        throw std::logic_error("writes are kept apart only with Stdout::Socket");
    }
    collect();
    return out_.writes;
}

std::string Program::await_output(std::string_view expected)
{
    await(
        [&] {
            const std::string_view got = out_.text;
            return !out_.fd || got.size() >= expected.size() ||
                   got != expected.substr(0, got.size());
        },
        kPatience);
    return out_.text;
}

std::vector<std::string> Program::error_writes()
{
    collect();
    return err_.writes;
}

std::string Program::errors()
{
    collect();
    return err_.text;
}

Status Program::wait_for_exit()
{
    if (!await([&] { return ended(); }, kPatience)) {
        Status timed_out{Status::Kind::TimedOut, 0, seen()};
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        status_ = timed_out;
        return timed_out;
    }
    // With the program gone and our side of the terminal closed, the
    // terminal reads out what is left and then reports its end.
    terminal_.reset();
    if (!await([&] { return !out_.fd && !err_.fd; }, kPatience)) {
        throw std::runtime_error("standard output or error still open after the program ended; " +
                                 seen());
    }
    return *status_;
}

Outcome run(const Wiring& wiring, std::string_view input)
{
    Program program(wiring);
    program.send(input);
    program.close_input();
    Outcome outcome;
    outcome.status = program.wait_for_exit();
    outcome.out = program.output();
    outcome.error_writes = program.error_writes();
    outcome.err = program.errors();
    return outcome;
}

} // namespace format_demo::test
