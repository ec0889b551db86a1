/*
 * Parks what is written to descriptor 2 in an unnamed file, to be replayed by releaseStderr() or
 * dropped by failStart(). While held is non-null the redirection is in force and realStderr is a
 * duplicate of the original descriptor. On Windows nothing is held, and only failStart() has an
 * effect.
 */
#include "runtime/QuietStart.h"

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace rt::detail {

namespace {
#ifndef _WIN32
int realStderr = -1;
std::FILE* held = nullptr;
#endif
} // namespace

void holdStderr() {
#ifndef _WIN32
    // A second hold would save the held file's descriptor as the real stderr.
    if (held)
        return;
    std::fflush(stderr);
    // A file rather than a pipe: nothing is lost or blocks however much is said. One in memory:
    // a temporary file on disk costs the start a tenth of a millisecond.
    const int memory = ::memfd_create("quorvane-stderr", MFD_CLOEXEC);
    held = memory >= 0 ? ::fdopen(memory, "w+") : nullptr;
    if (!held && memory >= 0)
        ::close(memory);
    if (!held)
        held = std::tmpfile();
    realStderr = held ? ::dup(STDERR_FILENO) : -1;
    // Any failure is undone completely: with held null again, the start goes on with stderr as it
    // was.
    if (realStderr < 0 || ::dup2(::fileno(held), STDERR_FILENO) < 0) {
        if (realStderr >= 0)
            ::close(realStderr);
        if (held)
            std::fclose(held);
        held = nullptr;
        realStderr = -1;
    }
#endif
}

void releaseStderr() {
#ifndef _WIN32
    if (!held)
        return;
    std::fflush(stderr);
    ::dup2(realStderr, STDERR_FILENO);
    ::close(realStderr);
    realStderr = -1;
    // Descriptor 2 shared this file's offset, which the writes left at the end.
    std::rewind(held);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held)) > 0;)
        std::fwrite(buffer, 1, n, stderr);
    std::fflush(stderr);
    std::fclose(held);
    held = nullptr;
#endif
}

void failStart(const std::string& line) {
    const std::string text = line + '\n';
#ifndef _WIN32
    const int out = held ? realStderr : STDERR_FILENO;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
#else
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
#endif
    // No stream is flushed and no destructor runs, so the held text goes with the process.
    std::_Exit(0);
}

} // namespace rt::detail
