#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/FileWrite.h"

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool toStderr = true;
    Log::Level stderrLevel = Log::Level::Debug;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};
LogState& State() {
    static LogState state;
    return state;
}
void Write(Log::Level level, std::string_view line) {
    auto& s = State();
    std::map<int, Log::Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr && level >= s.stderrLevel) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        }
        if (s.file) {
            std::fwrite(line.data(), 1, line.size(), s.file);
            std::fputc('\n', s.file);
            std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(level, line);
}
std::string Tagged(std::string_view prefix, std::string_view tag, std::string_view line) {
    std::string out;
    out.reserve(prefix.size() + tag.size() + line.size() + 4);
    out += prefix;
    out += '[';
    out += tag;
    out += "] ";
    out += line;
    return out;
}
// Appends to the log only if it is a regular file of ours and not grown past the cap; a link,
// a FIFO (which would block the open) or a folder in its place is replaced by a fresh file, and
// a full log is kept once as "<file>.old" before a fresh one starts.
std::FILE* OpenLogFile(const std::string& path) {
    constexpr off_t MaxBytes = 8 * 1024 * 1024;
    std::string error;
    int fd = OpenOwnFileToAppend(path, error);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > MaxBytes) {
        ::close(fd);
        fd = -1;
        ::rename(path.c_str(), (path + ".old").c_str());
    }
    if (fd < 0) fd = CreateFreshFile(path, error, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}
}  // namespace

void Log::Debug(std::string_view line) { Write(Level::Debug, line); }
void Log::Warning(std::string_view tag, std::string_view line) { Write(Level::Warning, Tagged("warning ", tag, line)); }
void Log::Error(std::string_view tag, std::string_view line) { Write(Level::Error, Tagged("error ", tag, line)); }

void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : OpenLogFile(path);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void Log::SetStderrLevel(Level lowest) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = lowest;
}

}  // namespace engine
