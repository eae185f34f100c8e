// SPDX-License-Identifier: MIT
// Starting the program wired as a test asks, and seeing how it ended.
#include "harness.hpp"
#include "suite_paths.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace format_demo::test {
namespace harness {
namespace {

// posix_spawn and friends return the error instead of setting errno.
void check_spawn(int error, const char* what)
{
    if (error != 0) {
        fail(error, what);
    }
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
// SIGCHLD goes back to its default: ignored, as a launcher may leave it,
// the kernel reaps the program itself and waitpid finds no child (unless a
// control leaves it so: the "sigchld" guard).
void set_signal_actions()
{
    static const bool set = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR &&
                            std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
                            std::signal(SIGHUP, SIG_IGN) != SIG_ERR &&
                            (unguarded("sigchld") || std::signal(SIGCHLD, SIG_DFL) != SIG_ERR);
    if (!set) {
        throw std::runtime_error("cannot ignore SIGPIPE, SIGXFSZ and SIGHUP, or default SIGCHLD");
    }
}

// No core files, from this process or any it starts: a program that a case
// ends with SIGXFSZ at its default would leave one in the tests' folder
// under `ulimit -c unlimited`.
void set_no_core_files()
{
    static const bool set = [] {
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) != 0) {
            return false;
        }
        core.rlim_cur = 0;
        return setrlimit(RLIMIT_CORE, &core) == 0;
    }();
    if (!set) {
        throw std::runtime_error("cannot set the core file size limit to 0");
    }
}

Status from_wait(int wait_status)
{
    if (WIFEXITED(wait_status)) {
        return Status::exited(WEXITSTATUS(wait_status));
    }
    return Status::signalled(WTERMSIG(wait_status));
}

// Gives the program `fd` on a socket that keeps each of its writes apart,
// read by the harness on `channel`; `child_ends` keeps the program's end
// until it has its copy.
void wire_message_socket(FileActions& actions, std::vector<Fd>& child_ends, int fd,
                         Program::Channel& channel)
{
    Pair socket = make_message_socket();
    actions.dup2(socket.theirs.get(), fd);
    child_ends.push_back(std::move(socket.theirs));
    channel.fd = std::move(socket.ours);
    channel.messages = true;
}

} // namespace
} // namespace harness

using namespace harness;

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

// Where the dynamic loader splits LD_PRELOAD.
constexpr std::string_view kPreloadSplitters = " :";

const std::string& program_under_test()
{
    static const std::string path = [] {
        std::ifstream file(FORMAT_DEMO_PROGRAM_FILE);
        std::string named;
        std::getline(file, named);
        if (named.empty()) {
            throw std::runtime_error("no program named in " FORMAT_DEMO_PROGRAM_FILE);
        }
        return named;
    }();
    return path;
}

std::string preloadable(const std::string& path)
{
    if (path.find_first_of(kPreloadSplitters) == std::string::npos) {
        return path;
    }
    // Made once, and removed when the tests end.
    class Links {
    public:
        Links()
        {
            std::filesystem::path base = std::filesystem::temp_directory_path();
            if (base.string().find_first_of(kPreloadSplitters) != std::string::npos) {
                base = "/tmp";
            }
            std::string folder = (base / "format-demo-preload-XXXXXX").string();
            if (mkdtemp(folder.data()) == nullptr) {
                fail(errno, "mkdtemp " + folder);
            }
            folder_ = folder;
        }
        Links(const Links&) = delete;
        Links& operator=(const Links&) = delete;
        Links(Links&&) = delete;
        Links& operator=(Links&&) = delete;
        ~Links()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
        std::string link(const std::string& target)
        {
            const std::filesystem::path made = folder_ / std::to_string(made_++);
            std::filesystem::create_symlink(target, made);
            return made.string();
        }

    private:
        std::filesystem::path folder_;
        unsigned made_ = 0;
    };
    static Links links;
    static std::map<std::string, std::string> linked;
    std::string& link = linked[path];
    if (link.empty()) {
        link = links.link(path);
    }
    return link;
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

Program::Program(const Wiring& wiring)
{
    set_signal_actions();
    set_no_core_files();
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
        Terminal terminal = open_terminal();
        input_ = non_blocking(std::move(terminal.master));
        terminal_ = non_blocking(std::move(terminal.slave));
        out_.fd = above_stdio(dup(input_.get()), "dup");
        // Opened by a session leader, it becomes its controlling terminal.
        actions.open(STDIN_FILENO, terminal.path.c_str(), O_RDWR);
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
    case Stdout::Socket:
        wire_message_socket(actions, child_ends, STDOUT_FILENO, out_);
        break;
    case Stdout::File: {
        std::string path = (std::filesystem::temp_directory_path() / "format-demo-XXXXXX").string();
        const int file = mkostemp(path.data(), O_CLOEXEC); // above_stdio() takes it
        output_file_ = above_stdio(file, "mkostemp");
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
        wire_message_socket(actions, child_ends, STDERR_FILENO, err_);
    }
    // Last: an earlier dup2 may take its source from the descriptor this
    // one replaces.
    if (wiring.launcher_channel) {
        if (wiring.launcher.empty()) {
            throw std::invalid_argument("a launcher's channel needs a launcher");
        }
        Pair pipe = make_pipe(false);
        actions.dup2(pipe.theirs.get(), kLauncherChannel);
        child_ends.push_back(std::move(pipe.theirs));
        launcher_.fd = std::move(pipe.ours);
        launcher_tells_ = true;
    }

    std::vector<std::string> args = wiring.launcher;
    args.emplace_back(program_under_test());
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
        // posix_spawn takes char*, which only a string not const gives.
        // cppcheck-suppress constParameterReference
        const auto data = [](std::string& text) {
            return text.data();
        };
        std::transform(strings.begin(), strings.end(), std::back_inserter(list), data);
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
