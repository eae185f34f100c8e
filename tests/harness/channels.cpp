// SPDX-License-Identifier: MIT
// The program's standard input, output and error as the harness holds them:
// descriptors of its own, what it sends, and what comes back.
#include "harness.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace format_demo::test {
namespace harness {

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

} // namespace harness

using namespace harness;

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

// Takes in, without waiting, all that has come on standard output and
// error and from the launcher, and notes whether the program has ended.
void Program::collect()
{
    drain(out_, "read standard output");
    drain(err_, "read standard error");
    drain(launcher_, "read the launcher's channel");
    ended();
}

// Writes all of `text`, waiting for room while it takes in the program's
// output. A reader that has gone ends it early, as a user may find.
std::size_t Program::write_all(const Fd& fd, std::string_view text, const char* what)
{
    const std::size_t size = text.size();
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
    return size - text.size(); // short where the other side closed it
}

std::size_t Program::send(std::string_view text)
{
    if (!text.empty()) {
        note_input(text);
    }
    const std::size_t written = write_all(input_, text, "write to standard input");
    sent_ += text.substr(0, written);
    return written;
}

void Program::close_input()
{
    if (!terminal_ && input_) {
        note_input({}); // the end of input, which a read takes too
        input_.reset();
    }
}

std::string Program::output()
{
    if (output_file_) {
        struct stat info = {};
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

} // namespace format_demo::test
