// SPDX-License-Identifier: MIT
// The pseudo-terminal: typing ahead, knowing when its output has all come
// through, and hanging it up.
#include "harness.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace format_demo::test {
namespace harness {

Terminal open_terminal()
{
    static const std::string device = [] {
        const char* moved = std::getenv("FORMAT_DEMO_TEST_PTMX");
        return std::string(moved != nullptr ? moved : "/dev/ptmx");
    }();
    Terminal terminal;
    // Named, so that cppcheck sees above_stdio() take it, as it does (and
    // closes it).
    const int master = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    terminal.master = above_stdio(master, ("open " + device).c_str());
    check(grantpt(terminal.master.get()), "grantpt");
    check(unlockpt(terminal.master.get()), "unlockpt");
    const char* path = ptsname(terminal.master.get());
    if (path == nullptr) {
        fail(errno, "ptsname");
    }
    terminal.path = path;
    const int slave = ::open(path, O_RDWR | O_NOCTTY);
    terminal.slave = above_stdio(slave, "open terminal");
    return terminal;
}

} // namespace harness

using namespace harness;

const std::optional<std::string>& terminal_problem()
{
    static const std::optional<std::string> problem = []() -> std::optional<std::string> {
        try {
            open_terminal();
        } catch (const std::system_error& error) {
            return std::string("no pseudo-terminal can be opened here (") + error.what() +
                   "), which the tests on a terminal need";
        }
        return std::nullopt;
    }();
    return problem;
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

// Closing the other side wakes the program's read or write with the other
// side gone a moment before the terminal hangs up and SIGHUP is sent: a
// program that runs in between meets a closed terminal that has not hung up,
// whose writes still go through. Stopped over the close, the program sees
// the hang-up whole.
void Program::hang_up()
{
    if (!terminal_) {
        throw std::logic_error("only a terminal hangs up");
    }
    check(kill(pid_, SIGSTOP), "kill(SIGSTOP)");
    const bool stopped = await(
        [&] {
            siginfo_t info{};
            check(waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | WNOWAIT),
                  "waitid");
            return info.si_pid == pid_ || ended();
        },
        kTick);
    if (!stopped) {
        throw std::runtime_error("the program did not stop for the hang-up; " + seen());
    }
    input_.reset();
    out_.fd.reset();
    if (!status_) {
        check(kill(pid_, SIGCONT), "kill(SIGCONT)");
    }
}

} // namespace format_demo::test
