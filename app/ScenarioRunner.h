#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "ScenarioHost.h"

// Plays a scenario script against the running game: one command a line, frames of a fixed 1/60 s.
// Exit codes: 0 all expectations held, 1 some failed, 2 the script could not run.
class ScenarioRunner {
public:
    ScenarioRunner(ScenarioHost& host, std::ostream& out, std::ostream& err);
    int Run(const std::string& scriptText);

private:
    struct ScriptError {
        std::string message;
    };
    using Args = std::vector<std::string>;
    // Runs one command line (its first word names the command).
    void Execute(const Args& args);
    void Need(const Args& a, size_t min, size_t max) const;
    const std::string& Plain(const Args& a, size_t i) const;
    void CmdFrames(const Args& a);
    void CmdWait(const Args& a);
    void CmdUntil(const Args& a);
    void CmdPress(const Args& a);
    void CmdTap(const Args& a);
    void CmdMove(const Args& a);
    void CmdRelease(const Args& a);
    void CmdDrag(const Args& a);
    void CmdKey(const Args& a);
    void CmdExpect(const Args& a);
    void CmdPrint(const Args& a);
    void CmdScreenshot(const Args& a);
    engine::Node* Resolve(const std::string& path, bool mustExist);
    std::vector<engine::Node*> Matches(const std::string& path) const;
    void Point(const std::vector<std::string>& args, size_t& at, float& x, float& y, bool needShown);
    void Frames(int n);
    float Number(const std::string& text) const;
    // A duration for `command`: 0 to an hour of game time, else a script error naming both.
    float Seconds(const std::string& text, const char* command) const;
    int Integer(const std::string& text) const;
    void Expect(bool ok, const std::string& expected, const std::string& found);
    nlohmann::json Describe(engine::Node* node) const;

    ScenarioHost& _host;
    std::ostream& _out;
    std::ostream& _err;
    int _line = 0;
    int _passed = 0;
    int _failed = 0;
};

// Scripts are short texts; a larger file is surely not one (or never ends, as /dev/zero).
inline constexpr std::size_t ScenarioMaxBytes = 4 * 1024 * 1024;

// Reads a scenario file of at most ScenarioMaxBytes; false with `error` naming the file otherwise.
bool ReadScenarioFile(const std::string& file, std::string& text, std::string& error);

// Splits a script line into words; double quotes group, and a '#' that starts a word begins a comment.
std::vector<std::string> SplitScenarioLine(const std::string& line, std::string& error);
