/*
 * Creates, extends and replaces files through POSIX descriptors. CreateFreshFile and
 * OpenOwnFileToAppend each yield a descriptor that the caller must close; OpenFileForWriting
 * chooses between them. WriteFileAtomically instead keeps its descriptor to itself and runs
 * creation, WriteAll, fsync, close and rename in that order.
 */
#include "engine/core/FileWrite.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
std::string Reason(int err) { return std::strerror(err); }
}  // namespace

int CreateFreshFile(const std::filesystem::path& file, std::string& error, int mode) {
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(file.c_str(), Flags, static_cast<mode_t>(mode));
    if (fd < 0 && errno == EEXIST) {
        // unlink removes a file or a link (never what it points at); rmdir an empty folder. A
        // folder with something in it is not ours to empty: it is named in the error instead.
        struct stat st {};
        const bool folder = ::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if ((folder ? ::rmdir(file.c_str()) : ::unlink(file.c_str())) == 0) {
            // Tried once more only: if the name is taken again in between, O_EXCL makes this open
            // fail too.
            fd = ::open(file.c_str(), Flags, static_cast<mode_t>(mode));
        } else if (folder) {
            error = file.string() + ": cannot be created: a folder with that name is in the way (" + Reason(errno) + ")";
            return -1;
        }
    }
    // errno comes from whichever call failed last: the first open, the unlink or the second open.
    if (fd < 0) error = file.string() + ": cannot be created: " + Reason(errno);
    return fd;
}

int OpenOwnFileToAppend(const std::filesystem::path& file, std::string& error) {
    // A FIFO without a reader fails here at once with ENXIO; one with a reader opens and is turned
    // away by the S_ISREG test below.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = file.string() + ": cannot be opened: " + Reason(errno);
        return -1;
    }
    struct stat st {};
    // A second link would let the bytes reach a file elsewhere.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        error = file.string() + ": is not a regular file of its own";
        return -1;
    }
    // Non-blocking only for the open (a FIFO cannot hold it); the writes may block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of nothing sets no errno and would loop forever, so EIO stands in as the reason.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    const int fd = CreateFreshFile(tmp, error, 0644);
    if (fd < 0) return false;
    auto fail = [&](const std::string& what, int err) {
        error = tmp.string() + ": cannot be " + what + ": " + Reason(err);
        ::unlink(tmp.c_str());
        return false;
    };
    // The sync comes before the rename, or a crash could leave the new name on data that never
    // reached the disk.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("written", err);
    }
    // close can still report a late write error; the descriptor is not closed again after that.
    if (::close(fd) != 0) return fail("written", errno);
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        error = file.string() + ": cannot be replaced (" + Reason(err) + ")";
        return false;
    }
    return true;
}

int OpenFileForWriting(const std::filesystem::path& file, ExistingFile existing, std::string& error) {
    if (existing == ExistingFile::Continue) {
        std::string notOurs;
        // Any failure to append, a missing file included, falls through to a fresh file, so its
        // reason is dropped.
        if (const int fd = OpenOwnFileToAppend(file, notOurs); fd >= 0) return fd;
    }
    return CreateFreshFile(file, error, 0644);
}

}  // namespace engine
