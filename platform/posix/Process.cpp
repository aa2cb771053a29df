// Child processes through posix_spawnp and pipes.
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with one pipe between it and this process, moves bytes over that pipe and
// collects the exit status. A successful start sets pid_ and fd_ together; the reading and writing
// calls use fd_ alone. Both kill and the destructor end in finish, which resets the two fields, so
// ending a child twice does no harm.
extern char** environ;

namespace platform {

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::start(const std::vector<std::string>& argv, Pipes pipe, bool quietErrors,
                         std::string* error) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    // The child's end becomes its standard input or output; ours stays close-on-exec.
    const int childEnd = pipe == Pipes::Input ? ends[0] : ends[1];
    const int ourEnd = pipe == Pipes::Input ? ends[1] : ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 loses close-on-exec, so it survives into the program while both
    // original pipe ends close there.
    posix_spawn_file_actions_adddup2(&actions, childEnd, pipe == Pipes::Input ? 0 : 1);
    if (pipe == Pipes::Output)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    // Our copy of the child's end is closed by now on either path: kept open, it would leave
    // readAll waiting for an end of file that never comes. The spawn call returns its error number
    // instead of setting errno.
    if (failed != 0) {
        ::close(ourEnd);
        *error = "cannot run " + argv[0] + ": " + std::strerror(failed);
        return false;
    }
    pid_ = pid;
    fd_ = ourEnd;
    return true;
}

namespace {

// Moves all `size` bytes through `transfer` (read or write on fd), retrying after signals; false on an end
// of file or an error before that.
template <class Buffer, class Transfer> bool transferAll(int fd, Buffer* bytes, size_t size, Transfer transfer) {
    // One call may move less than asked: with 10000 bytes wanted and 4096 moved, the next round
    // asks for 5904.
    while (size > 0 && fd >= 0) {
        const ssize_t n = transfer(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return size == 0;
}

} // namespace

bool ChildProcess::write(const void* data, size_t size) {
    return transferAll(fd_, static_cast<const char*>(data), size, ::write);
}

bool ChildProcess::readExactly(void* data, size_t size) {
    return transferAll(fd_, static_cast<char*>(data), size, ::read);
}

std::string ChildProcess::readAll() {
    std::string out;
    char buffer[4096];
    while (fd_ >= 0) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

int ChildProcess::finish() {
    // Closing comes before the wait, because a child that reads its input to the end exits only
    // once our end is gone.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ <= 0)
        return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may reuse a reaped pid; clearing it keeps a later kill from hitting another
    // process.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::kill() {
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
    finish();
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

void ignoreBrokenPipes() {
    // This holds for the whole process; write then gets EPIPE and returns false.
    std::signal(SIGPIPE, SIG_IGN);
}

int runProgram(const std::vector<std::string>& argv, std::string* output) {
    ChildProcess child;
    std::string error;
    if (!child.start(argv, ChildProcess::Pipes::Output, true, &error))
        return -1;
    // Reading to the end must precede finish, which closes the pipe under a child still writing.
    std::string text = child.readAll();
    if (output)
        *output = std::move(text);
    return child.finish();
}

} // namespace platform
