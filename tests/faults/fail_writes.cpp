// SPDX-License-Identifier: MIT
// Test launcher: runs a program, as the same process, with every write to
// its standard output after the first ALLOWED failing with EIO, as on a
// terminal whose other side has gone, where SIGHUP has not ended it. The
// failure comes at a set write, not at a moment, so a test of it has no
// race with the program.
//
//   fail-writes [--slow-let-through MS] ALLOWED PROGRAM [ARGUMENT...]
//   fail-writes [--slow-let-through MS] --hold FD ALLOWED PROGRAM [ARGUMENT...]
//   fail-writes --check [ANYTHING...]
//
// With --hold, the writes after the first ALLOWED are not failed but held,
// the program asleep in them, until the terminal on its standard output
// hangs up; then they go on, to meet the hung-up terminal. Each time it
// holds a write it writes one byte to descriptor FD, which the program does
// not inherit: a test so knows for certain that the program is at a known
// write, not at one still on its way through, and can hang the terminal up
// there.
// --slow-let-through waits MS milliseconds before it lets each of the first
// ALLOWED through, so that a test can show that a write waiting to be let
// through is not taken for a held one.
// With --check it exits 0 where it can do this, and otherwise says why and
// exits 77, so that a test of it can skip with the reason.
//
// A seccomp filter hands each write to descriptor 1 to a supervisor, a
// child forked before the filter is installed, which lets the first ALLOWED
// through and fails or holds the rest. It ends when the program does.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The audit architecture of this target's system calls: a filter must check
// it before it trusts a system call's number. None where this list does not
// know the target, or its kernel headers lack the value.
#if defined(__x86_64__) && !defined(__ILP32__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__) && !defined(__AARCH64EB__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__) && defined(__ARMEB__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_ARMEB
#elif defined(__arm__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_ARM
#elif defined(__mips__) && _MIPS_SIM == _ABIO32 && defined(__MIPSEB__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPS
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPSEL
#elif defined(__mips__) && _MIPS_SIM == _ABIN32 && defined(__MIPSEB__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPS64N32
#elif defined(__mips__) && _MIPS_SIM == _ABIN32
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPSEL64N32
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && defined(__MIPSEB__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPS64
#elif defined(__mips__) && _MIPS_SIM == _ABI64
#define FAIL_WRITES_ARCH AUDIT_ARCH_MIPSEL64
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FAIL_WRITES_ARCH AUDIT_ARCH_PPC64LE
#elif defined(__powerpc64__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_PPC64
#elif defined(__powerpc__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_PPC
#elif defined(__s390x__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_S390X
#elif defined(__s390__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_S390
#elif defined(__riscv) && __riscv_xlen == 64
#define FAIL_WRITES_ARCH AUDIT_ARCH_RISCV64
#elif defined(__riscv) && __riscv_xlen == 32
#define FAIL_WRITES_ARCH AUDIT_ARCH_RISCV32
#elif defined(__loongarch64)
#define FAIL_WRITES_ARCH AUDIT_ARCH_LOONGARCH64
#elif defined(__alpha__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_ALPHA
#elif defined(__hppa__) && defined(__LP64__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_PARISC64
#elif defined(__hppa__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_PARISC
#elif defined(__m68k__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_M68K
#elif defined(__sparc__) && defined(__arch64__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_SPARC64
#elif defined(__sparc__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_SPARC
#elif defined(__sh__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FAIL_WRITES_ARCH AUDIT_ARCH_SHEL
#elif defined(__sh__)
#define FAIL_WRITES_ARCH AUDIT_ARCH_SH
#endif

#if defined(FAIL_WRITES_ARCH)
constexpr std::optional<std::uint32_t> kArch = FAIL_WRITES_ARCH;
#else
constexpr std::optional<std::uint32_t> kArch;
#endif

// Each argument is 64 bits in seccomp_data, on 32-bit machines as well, in
// the machine's byte order: a file descriptor is its low half.
constexpr std::size_t kLowHalf = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0;

[[noreturn]] void die(const char* what)
{
    static_cast<void>(std::fprintf(stderr, "fail-writes: %s: %s\n", what, std::strerror(errno)));
    std::_Exit(125);
}

// Installs the filter on this process, and what it runs next; returns the
// descriptor on which its writes to standard output are handed over, or -1
// with errno set.
int install_filter()
{
    constexpr std::uint32_t kDataArch = offsetof(seccomp_data, arch);
    constexpr std::uint32_t kDataNr = offsetof(seccomp_data, nr);
    constexpr std::uint32_t kDataFd = offsetof(seccomp_data, args) + kLowHalf;
    std::array<sock_filter, 10> filter{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kDataArch),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch.value_or(0), 1, 0),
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
        return -1;
    }
    return static_cast<int>(
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog));
}

// Whether this target and its kernel can have writes failed: 0, or 77 with
// the reason on standard error. The filter it installs stays with this
// process alone, which then ends.
int check()
{
    if (!kArch) {
        static_cast<void>(std::fputs(
            "fail-writes: no seccomp audit architecture is known for this target\n", stderr));
        return 77;
    }
    if (install_filter() < 0) {
        static_cast<void>(std::fprintf(stderr,
                                       "fail-writes: cannot install a seccomp filter "
                                       "with a listener: %s\n",
                                       std::strerror(errno)));
        return 77;
    }
    return 0;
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

// Polls `watched`, the listener first, and ends the supervisor once the
// program has ended, which hangs the listener up.
template <std::size_t N> void await(std::array<pollfd, N>& watched)
{
    if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
        std::_Exit(125);
    }
    if ((watched[0].revents & POLLHUP) != 0) {
        std::_Exit(0);
    }
}

// Waits until the terminal `terminal` hangs up, or the program ends.
void await_hang_up(int terminal, int listener)
{
    std::array<pollfd, 2> watched{pollfd{listener, 0, 0}, pollfd{terminal, 0, 0}};
    do {
        await(watched);
    } while ((watched[1].revents & POLLHUP) == 0);
}

struct Options {
    std::optional<int> held_to; // with --hold: where each hold is told
    std::chrono::milliseconds slow_let_through{0};
    unsigned long allowed = 0;
};

// Answers each handed-over write until the program has ended. Keeps none of
// the program's standard descriptors, so that their ends close with it, but
// with --hold a watch on its terminal.
[[noreturn]] void supervise(const Handover& handover, Options options)
{
    const bool hold = options.held_to.has_value();
    const int terminal = hold ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        dup2(null, fd);
    }
    const int listener = handover.receive();
    while (true) {
        std::array<pollfd, 1> watched{pollfd{listener, POLLIN, 0}};
        await(watched);
        seccomp_notif request{};
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            continue; // the write was interrupted, or the program ended
        }
        seccomp_notif_resp response{};
        response.id = request.id;
        if (options.allowed > 0) {
            --options.allowed;
            std::this_thread::sleep_for(options.slow_let_through);
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        } else if (hold) {
            constexpr char kHeld = 'h';
            if (write(*options.held_to, &kHeld, 1) != 1) {
                std::_Exit(125); // nobody would know it holds
            }
            await_hang_up(terminal, listener);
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
    if (args.size() >= 2 && std::strcmp(args[1], "--check") == 0) {
        return check();
    }
    Options options;
    std::size_t first = 1;
    for (; first + 1 < args.size(); first += 2) {
        const long value = std::strtol(args[first + 1], nullptr, 10);
        if (std::strcmp(args[first], "--hold") == 0) {
            options.held_to = static_cast<int>(value);
        } else if (std::strcmp(args[first], "--slow-let-through") == 0) {
            options.slow_let_through = std::chrono::milliseconds(value);
        } else {
            break;
        }
    }
    if (args.size() < first + 2) {
        static_cast<void>(std::fputs("usage: fail-writes [--slow-let-through MS] [--hold FD] "
                                     "ALLOWED PROGRAM [ARGUMENT...]\n"
                                     "       fail-writes --check\n",
                                     stderr));
        return 125;
    }
    if (!kArch) {
        return check();
    }
    // The program must not keep the hold's channel open after the
    // supervisor has gone.
    if (options.held_to && fcntl(*options.held_to, F_SETFD, FD_CLOEXEC) != 0) {
        die("--hold");
    }
    options.allowed = std::strtoul(args[first], nullptr, 10);
    std::vector<char*> command(args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end());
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
        supervise(Handover(sockets[1]), options);
    }
    close(sockets[1]);
    const int listener = install_filter();
    if (listener < 0) {
        die("seccomp");
    }
    Handover(sockets[0]).send(listener);
    close(listener);
    close(sockets[0]);
    execv(command.front(), command.data());
    die(command.front());
}
