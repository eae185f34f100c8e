// SPDX-License-Identifier: MIT
// Test launcher: runs a program, as the same process, with every write to
// its standard output after the first ALLOWED failing with EIO, as on a
// terminal whose other side has gone. The failure comes at a set write, not
// at a moment, so a test of it has no race with the program.
//
//   fail-writes ALLOWED PROGRAM [ARGUMENT...]
//
// A seccomp filter hands each write to descriptor 1 to a supervisor, a
// child forked before the filter is installed, which lets the first ALLOWED
// through and fails the rest. It ends when the program does.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "fail-writes: no seccomp architecture for this target"
#endif

[[noreturn]] void die(const char* what)
{
    static_cast<void>(std::fprintf(stderr, "fail-writes: %s: %s\n", what, std::strerror(errno)));
    std::_Exit(125);
}

// Installs the filter on this process, and what it runs next; returns the
// descriptor on which its writes to standard output are handed over.
int install_filter()
{
    constexpr auto kDataArch = static_cast<unsigned>(offsetof(seccomp_data, arch));
    constexpr auto kDataNr = static_cast<unsigned>(offsetof(seccomp_data, nr));
    // The low half of the first argument, on a little-endian machine.
    constexpr auto kDataFd = static_cast<unsigned>(offsetof(seccomp_data, args));
    std::array<sock_filter, 10> filter{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kDataArch),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kDataNr),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_writev, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kDataFd),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    }};
    sock_fprog prog{static_cast<unsigned short>(filter.size()), filter.data()};

    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        die("prctl(PR_SET_NO_NEW_PRIVS)");
    }
    const long listener =
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
    if (listener < 0) {
        die("seccomp");
    }
    return static_cast<int>(listener);
}

// One end of the socket on which the program's side hands the listener to
// the supervisor.
class Handover {
public:
    explicit Handover(int socket) : socket_(socket) {}

    void send(int listener) const
    {
        Message message;
        cmsghdr* header = CMSG_FIRSTHDR(message.get());
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &listener, sizeof(int));
        if (sendmsg(socket_, message.get(), 0) != 1) {
            die("sendmsg");
        }
    }

    [[nodiscard]] int receive() const
    {
        Message message;
        if (recvmsg(socket_, message.get(), MSG_CMSG_CLOEXEC) != 1) {
            std::_Exit(0); // the program's side failed, and has said why
        }
        const cmsghdr* header = CMSG_FIRSTHDR(message.get());
        if (header == nullptr || header->cmsg_type != SCM_RIGHTS) {
            std::_Exit(125);
        }
        int listener = -1;
        std::memcpy(&listener, CMSG_DATA(header), sizeof(int));
        return listener;
    }

private:
    // One byte of data, and room for one descriptor beside it. Points into
    // itself, so it is never copied.
    class Message {
    public:
        Message() = default;
        Message(const Message&) = delete;
        Message& operator=(const Message&) = delete;
        Message(Message&&) = delete;
        Message& operator=(Message&&) = delete;
        ~Message() = default;

        msghdr* get() { return &header_; }

    private:
        char byte_ = 0;
        iovec data_{&byte_, 1};
        std::array<char, CMSG_SPACE(sizeof(int))> control_{};
        msghdr header_{nullptr, 0, &data_, 1, control_.data(), control_.size(), 0};
    };

    int socket_;
};

// Answers each handed-over write until the program has ended. Keeps none of
// the program's standard descriptors, so that their ends close with it.
[[noreturn]] void supervise(const Handover& handover, unsigned long allowed)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        dup2(null, fd);
    }
    const int listener = handover.receive();
    while (true) {
        pollfd watched{listener, POLLIN, 0};
        if (poll(&watched, 1, -1) < 0 && errno != EINTR) {
            std::_Exit(125);
        }
        if ((watched.revents & POLLHUP) != 0) {
            std::_Exit(0); // the program has ended
        }
        seccomp_notif request{};
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            continue; // the write was interrupted, or the program ended
        }
        seccomp_notif_resp response{};
        response.id = request.id;
        if (allowed > 0) {
            --allowed;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        } else {
            response.error = -EIO;
        }
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response); // fails if it has gone
    }
}

} // namespace

int main(int argc, char** argv)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): argv is argc long
    const std::vector<char*> args(argv, argv + argc);
    if (args.size() < 3) {
        static_cast<void>(std::fputs("usage: fail-writes ALLOWED PROGRAM [ARGUMENT...]\n", stderr));
        return 125;
    }
    const unsigned long allowed = std::strtoul(args[1], nullptr, 10);
    std::vector<char*> command(args.begin() + 2, args.end());
    command.push_back(nullptr);

    std::array<int, 2> sockets{};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets.data()) != 0) {
        die("socketpair");
    }
    const pid_t supervisor = fork();
    if (supervisor < 0) {
        die("fork");
    }
    if (supervisor == 0) {
        close(sockets[0]);
        supervise(Handover(sockets[1]), allowed);
    }
    close(sockets[1]);
    const int listener = install_filter();
    Handover(sockets[0]).send(listener);
    close(listener);
    close(sockets[0]);
    execv(command.front(), command.data());
    die(command.front());
}
