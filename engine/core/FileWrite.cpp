#include "engine/core/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            error = tmp.string() + ": cannot be written";
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        error = file.string() + ": cannot be replaced (" + ec.message() + ")";
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

int OpenFileForWriting(const std::filesystem::path& file, ExistingFile existing, std::string& error) {
    if (existing == ExistingFile::Continue) {
        // Non-blocking, so a FIFO planted under the name cannot hold the open.
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            // A second link would let the bytes reach a file elsewhere.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
                const int flags = ::fcntl(fd, F_GETFL);
                if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
            }
            ::close(fd);
        }
    }
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(file.c_str(), kFlags, 0644);
    // Whatever is there is removed, not followed: unlink takes a link itself, never its target.
    if (fd < 0 && errno == EEXIST && ::unlink(file.c_str()) == 0) fd = ::open(file.c_str(), kFlags, 0644);
    if (fd < 0) error = std::string("cannot be created: ") + std::strerror(errno);
    return fd;
}

}  // namespace engine
