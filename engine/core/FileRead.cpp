/*
 * Turns a path into bytes or a descriptor through POSIX calls, opening only regular files within a
 * byte limit. ReadRegularFile opens, checks, reads and closes in one call; OpenRegularFile stops
 * after the checks and leaves the descriptor to its caller, who must close it and can fill a
 * buffer from it with ReadExactly. Reads interrupted by a signal are retried.
 */
#include "engine/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file needs no more words; any other failure says why.
        error = errno == ENOENT ? std::string("cannot be read") : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return false;
    }
    // One byte past the limit tells a file that is too large (or grew meanwhile) from one that fits.
    text.assign(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1, '\0');
    std::size_t got = 0;
    while (true) {
        // A full buffer means the file is over the limit or grew after fstat; in the second case
        // the buffer doubles, up to maxBytes + 1. With maxBytes 10 and a file first seen as 4
        // bytes, it goes from 5 to 10 to 11.
        if (got == text.size()) {
            if (got > maxBytes) break;
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read's value is kept first.
            const int err = errno;
            ::close(fd);
            error = std::string("cannot be read: ") + std::strerror(err);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.resize(got);
    return true;
}

int OpenRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? std::string("cannot be read") : std::string("cannot be read: ") + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return -1;
    }
    // This is a snapshot: if the file shrinks later, ReadExactly meets its end early and returns
    // false.
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

bool ReadExactly(int fd, void* into, std::size_t size) {
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace engine
