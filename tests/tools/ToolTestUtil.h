/*
 * Shared helpers for tests that run the built command-line tools. A test makes a TempDir, fills it
 * with WriteText, starts a tool through RunTool and then looks at the exit code, the captured
 * output and the files read back with ReadText. It relies on POSIX calls, a shell and the build
 * macro BP_BINARY_DIR.
 */
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tooltest {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with everything in it at scope end.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running at the same time apart, and the counter
        // separates folders within one process.
        static std::atomic<int> counter{0};
        _path = fs::temp_directory_path() /
                ("bp_tools_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Process ids are reused, so a folder left by a run that ended early could carry the same
        // name.
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        fs::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened yields an empty string, the same as an empty file.
inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a built tool with arguments (each quoted for the shell) and captures what it prints.
inline RunResult RunTool(const fs::path& exe, const std::vector<std::string>& args, const fs::path& scratch) {
    const auto quote = [](const std::string& s) {
        std::string q = "'";
        // A single quote cannot appear inside single quotes, so the quoting is closed, an escaped
        // quote added and the quoting opened again: it's becomes 'it'\''s'.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string cmd = quote(exe.string());
    for (const auto& a : args) cmd += " " + quote(a);
    // Each run overwrites this log, so the text is read back before returning. The scratch folder
    // must already exist.
    const fs::path log = scratch / "tool_output.txt";
    cmd += " > " + quote(log.string()) + " 2>&1";
    const int status = std::system(cmd.c_str());
    RunResult r;
    // The status is that of the shell, which passes on the exit code of the tool. If the shell
    // itself did not exit normally, the result is -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = ReadText(log);
    return r;
}

inline fs::path PackerExe() { return fs::path(BP_BINARY_DIR) / "tools/packer/packer"; }
inline fs::path SoundgenExe() { return fs::path(BP_BINARY_DIR) / "tools/soundgen/soundgen"; }

}  // namespace tooltest
