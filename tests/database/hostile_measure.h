#pragma once
// Runs a reader in a child process and reports its outcome, its peak memory
// and its processor time (getrusage of the child: what the reading itself
// touched and spent).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace velmora::test {

// What a reader did in the child process.
struct Outcome {
    bool finished = false; // the child reported (it did not crash)
    bool refused = false;
    std::string text; // the message, or what was read
    long peakMb = 0;
    double seconds = 0; // processor time, user and system
};

inline bool writeAll(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Runs `read` in a child process.  It returns what was read; a thrown
// error counts as a refusal with its message.
inline Outcome measured(const std::function<std::string()> &read)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60); // a reader that runs away ends here and fails its row
        char refused = 0;
        std::string text;
        try {
            text = read();
        } catch (const std::exception &e) {
            refused = 1;
            text = e.what();
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // The processor time the child spent, which other work on a loaded
        // machine changes far less than the time on the clock.
        const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const long peakMb = usage.ru_maxrss / 1024;
        const std::uint64_t size = text.size();
        const bool ok = writeAll(fds[1], &refused, 1) && writeAll(fds[1], &peakMb, sizeof peakMb) &&
                        writeAll(fds[1], &seconds, sizeof seconds) && writeAll(fds[1], &size, sizeof size) &&
                        writeAll(fds[1], text.data(), text.size());
        ::_exit(ok ? 0 : 1); // no exit handlers of the parent's test run
    }
    ::close(fds[1]);
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome out;
    const std::size_t head = 1 + sizeof(long) + sizeof(double) + sizeof(std::uint64_t);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < head)
        return out;
    out.refused = bytes[0] != 0;
    std::memcpy(&out.peakMb, bytes.data() + 1, sizeof(long));
    std::memcpy(&out.seconds, bytes.data() + 1 + sizeof(long), sizeof(double));
    out.text = bytes.substr(head);
    out.finished = true;
    return out;
}

} // namespace velmora::test
