#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The debug log: every line goes to standard error and, once a file is set, to the log file.
// Lines are never shown to the player.
class Log {
public:
    enum class Level { Debug, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Debug(std::string_view line);
    static void Warning(std::string_view tag, std::string_view line);
    static void Error(std::string_view tag, std::string_view line);

    // Appends every later line to this file (the data folder's log). Empty path closes it.
    static void SetFile(const std::string& path);
    // Extra receiver of every line (tests capture lines with it). Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Standard error on or off (off keeps benchmarks and noisy tests quiet).
    static void SetStderr(bool on);
    // The least level standard error shows (Debug: every line, the default). The file and the
    // sinks always get every line.
    static void SetStderrLevel(Level lowest);
};

}  // namespace engine
