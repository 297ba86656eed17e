// In this file:
//   parsing             SplitPath, SplitScenarioLine, Number, Integer, ReadScenarioFile
//   finding nodes       Matches, Resolve, Point, Describe
//   running             Run, Execute, Expect, Need, Plain
//   the commands        CmdFrames, CmdWait, CmdUntil, CmdPress, CmdTap, CmdMove, CmdRelease,
//                       CmdDrag, CmdKey, CmdExpect, CmdPrint, CmdScreenshot
#include "ScenarioRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Json.h"
#include "engine/core/Node.h"

namespace {
// One frame of the fixed 60 per second. CmdWait takes a hundredth of it as its rounding margin;
// CmdDrag turns seconds into frames with its own literal 60, so a new frame rate has to change
// both.
constexpr float kFrame = 1.0f / 60.0f;

// Null counts as not shown, so CmdUntil can pass on a path that names nothing yet. Position plays
// no part: a node outside the window is still shown.
bool IsShown(engine::Node* n) { return n && n->ActiveInHierarchy() && !n->IsDestroying(); }

// Empty parts are dropped: "/A//B/" gives A and B, so a leading slash does not tie a path to the
// top.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Child index among the children that are not being destroyed.
int LiveIndex(engine::Node* n) {
    engine::Node* p = n->Parent();
    if (!p) return 0;
    int index = 0;
    for (size_t i = 0; i < p->ChildCount(); ++i) {
        engine::Node* c = p->Child(i);
        // Tested before the count grows, so a node gets the number of live siblings ahead of it:
        // in A, dying B, C, the index of C is 1.
        if (c == n) return index;
        if (!c->IsDestroying()) ++index;
    }
    return index;
}

// JSON escaping keeps a text with line breaks or quotes on one line of the report.
std::string Quote(const std::string& s) { return nlohmann::json(s).dump(); }

// "RRGGBB" or "RRGGBBAA" (no "#": that starts a comment) into RGBA 0..1; alpha stays as given when absent.
bool ParseHexColor(const std::string& text, float rgba[4]) {
    if (text.size() != 6 && text.size() != 8) return false;
    // Checked before std::stoi, which would throw on "ZZ" and accept a sign or a space, as in
    // "+F".
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // "FF8000" gives 1, 128/255 (about 0.502) and 0; with six digits rgba[3] is never written.
    for (size_t i = 0; i * 2 < text.size(); ++i) rgba[i] = static_cast<float>(std::stoi(text.substr(i * 2, 2), nullptr, 16)) / 255.0f;
    return true;
}

std::string HexColor(const nlohmann::json& rgba) {
    std::string out;
    char part[3];
    for (int i = 0; i < 4; ++i) {
        // The clamp keeps each channel to two digits, which with the terminator just fill `part`.
        // 0.5 becomes 127.5, rounds to 128 and prints as 80.
        const float v = std::clamp(rgba[i].get<float>(), 0.0f, 1.0f);
        std::snprintf(part, sizeof part, "%02X", static_cast<unsigned>(std::lround(v * 255.0f)));
        out += part;
    }
    return out;
}
}  // namespace

// `error` is set on failure but not cleared on success, so the caller passes in an empty string. A
// failed line returns no words, just as a blank one does.
std::vector<std::string> SplitScenarioLine(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Looked at only where a word would begin: "Grid/#2" stays one word, while a word that
        // starts with '#' ends the line.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash takes the next character as it is: \" gives a quote and \n the
                // letter n, not a line break.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return {};
            }
            // Empty quotes give the mark alone, so no word is ever empty; CmdScreenshot reads its
            // first character relying on that.
            words.push_back("\"" + word);  // a leading quote marks a quoted word
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
            words.push_back(word);
        }
    }
    return words;
}

// The host and both streams are held by reference and must outlive the runner.
ScenarioRunner::ScenarioRunner(ScenarioHost& host, std::ostream& out, std::ostream& err) : _host(host), _out(out), _err(err) {}

// Each line is split into words, then Execute picks the command. A ScriptError from anywhere below
// ends the script at once with 2 and no summary; a failed expectation is only counted, and the
// script goes on. The line number and counts are never reset, so a runner serves one script.
int ScenarioRunner::Run(const std::string& scriptText) {
    std::istringstream in(scriptText);
    std::string line;
    while (std::getline(in, line)) {
        ++_line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string error;
        auto words = SplitScenarioLine(line, error);
        try {
            // Tested before the empty check, or a line that failed to split would pass for a blank
            // one. Thrown inside the try so that it is reported with its line number like other
            // script errors.
            if (!error.empty()) throw ScriptError{error};
            if (words.empty()) continue;
            Execute(words);
        } catch (const ScriptError& e) {
            _err << "ERROR line " << _line << ": " << e.message << std::endl;
            return 2;
        }
    }
    _out << _passed << " passed, " << _failed << " failed" << std::endl;
    return _failed > 0 ? 1 : 0;
}

// The whole word must be a number: "12px" is refused, and so are "nan", "inf" and values too large
// for a float, which strtof itself would accept.
float ScenarioRunner::Number(const std::string& text) const {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) throw ScriptError{"bad number \"" + text + "\""};
    return v;
}

float ScenarioRunner::Seconds(const std::string& text, const char* command) const {
    // An hour of game time is 216,000 frames; more is a typo that would run for hours.
    constexpr float kMaxSeconds = 3600.0f;
    const float v = Number(text);
    // NaN would slip through both comparisons; Number has already refused it.
    if (v < 0 || v > kMaxSeconds)
        throw ScriptError{std::string(command) + " needs 0 to 3600 seconds of game time, not " + text};
    return v;
}

// The range test keeps the cast to int from changing the value. "2.5" is refused because strtol
// stops at the dot.
int ScenarioRunner::Integer(const std::string& text) const {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || v < -2147483647L || v > 2147483647L)
        throw ScriptError{"bad integer \"" + text + "\""};
    return static_cast<int>(v);
}

// Searches the whole tree of every loaded scene on each call, inactive nodes included. The
// pointers are good only while the nodes live, so look the path up again after stepping a frame.
std::vector<engine::Node*> ScenarioRunner::Matches(const std::string& path) const {
    const auto parts = SplitPath(path);
    std::vector<engine::Node*> found;
    // Without this an empty path would match every node, as the loop below would have nothing to
    // compare.
    if (parts.empty()) return found;
    // A node matches when its path from the top ends with the parts; "#k" is child k of the node before it.
    auto matchesAt = [&](engine::Node* n) {
        engine::Node* cur = n;
        // Goes from the last part upwards: for "Grid/#2" the node must be live child 2, then its
        // parent must be named Grid.
        for (size_t k = parts.size(); k-- > 0;) {
            if (!cur || cur->IsDestroying()) return false;
            const std::string& part = parts[k];
            // A lone "#" is compared as a name. Anything longer must be a whole number after the
            // mark, so "#2x" matches nothing.
            if (part.size() > 1 && part[0] == '#') {
                char* end = nullptr;
                const long index = std::strtol(part.c_str() + 1, &end, 10);
                if (*end != '\0' || LiveIndex(cur) != index) return false;
            } else if (cur->Name() != part) {
                return false;
            }
            cur = cur->Parent();
            if (k > 0 && cur && !cur->Parent()) return false;  // ran past the top-level node
        }
        return true;
    };
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        // Skips the whole subtree, so everything below a node being destroyed already counts as
        // absent.
        if (n->IsDestroying()) return;
        if (matchesAt(n)) found.push_back(n);
        for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
    };
    for (engine::Node* top : _host.TopLevelNodes()) walk(top);
    return found;
}

// An ambiguous path is a script error even when the node need not exist; the first match is never
// picked silently.
engine::Node* ScenarioRunner::Resolve(const std::string& path, bool mustExist) {
    auto found = Matches(path);
    if (found.size() > 1) throw ScriptError{"path \"" + path + "\" names " + std::to_string(found.size()) + " nodes"};
    if (found.empty()) {
        if (mustExist) throw ScriptError{"path \"" + path + "\" names no node"};
        return nullptr;
    }
    return found[0];
}

void ScenarioRunner::Frames(int n) {
    for (int i = 0; i < n; ++i) _host.StepFrame();
}

// Reads a point at args[at]: either "X Y" in window pixels or a PATH (its centre).
void ScenarioRunner::Point(const std::vector<std::string>& args, size_t& at, float& x, float& y, bool needShown) {
    if (at >= args.size()) throw ScriptError{"missing point"};
    const std::string& first = args[at];
    // The first character decides, so a path cannot begin with a digit, a sign or a dot:
    // "9/Button" is read as a bad number.
    const bool numeric = !first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-' || first[0] == '+' || first[0] == '.');
    if (numeric) {
        if (at + 1 >= args.size()) throw ScriptError{"a point needs X and Y"};
        x = Number(args[at]);
        y = Number(args[at + 1]);
        // `at` moves past what was read, which lets CmdDrag read two points in a row. In "drag
        // Tube0 300 500 0.5" it goes from 1 to 2, then to 4, where the seconds stand.
        at += 2;
        return;
    }
    engine::Node* n = Resolve(first, true);
    if (needShown && !IsShown(n)) throw ScriptError{"\"" + first + "\" is not shown"};
    const auto r = _host.ScreenRect(n);
    x = r.x + r.w * 0.5f;
    y = r.y + r.h * 0.5f;
    at += 1;
}

// Reports a failure without throwing, so later lines still run; Run turns the count into its exit
// code.
void ScenarioRunner::Expect(bool ok, const std::string& expected, const std::string& found) {
    if (ok) {
        ++_passed;
        return;
    }
    ++_failed;
    _out << "FAIL line " << _line << ": expected " << expected << ", found " << found << std::endl;
}

// Recurses through the live children, hidden ones included. `n` must not be null.
nlohmann::json ScenarioRunner::Describe(engine::Node* n) const {
    nlohmann::json j;
    j["name"] = n->Name();
    j["tag"] = n->Tag();
    j["shown"] = IsShown(n);
    const auto r = _host.ScreenRect(n);
    // A braced list of string-first pairs becomes a JSON object; the plain number lists below
    // become arrays.
    j["screen"] = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
    const auto p = n->LocalPosition();
    j["position"] = {p.x, p.y, p.z};
    j["size"] = {n->Size().x, n->Size().y};
    const auto s = n->LocalScale();
    j["scale"] = {s.x, s.y, s.z};
    j["rotation"] = n->RotationZ();
    _host.DescribeWidgets(n, j);
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < n->ChildCount(); ++i)
        if (!n->Child(i)->IsDestroying()) children.push_back(Describe(n->Child(i)));
    j["children"] = std::move(children);
    return j;
}

// The counts include the command word, so 2, 2 means exactly one argument. Call it before indexing
// `a`, since neither Plain nor the commands check the index themselves.
void ScenarioRunner::Need(const Args& a, size_t min, size_t max) const {
    if (a.size() < min || a.size() > max) throw ScriptError{"wrong number of words for \"" + a[0] + "\""};
}

// Refuses words that were quoted in the script, known by their leading mark. The reference points
// into `a` and lives as long as it does.
const std::string& ScenarioRunner::Plain(const Args& a, size_t i) const {
    if (!a[i].empty() && a[i][0] == '"') throw ScriptError{"unexpected quoted word"};
    return a[i];
}

void ScenarioRunner::Execute(const Args& a) {
    struct Command {
        const char* name;
        void (ScenarioRunner::*run)(const Args&);
    };
    // A new command needs a row here as well as its method. The method checks its own words, as
    // only the name is looked at here.
    static const Command kCommands[] = {
        {"frames", &ScenarioRunner::CmdFrames},   {"wait", &ScenarioRunner::CmdWait},
        {"until", &ScenarioRunner::CmdUntil},     {"press", &ScenarioRunner::CmdPress},
        {"tap", &ScenarioRunner::CmdTap},         {"move", &ScenarioRunner::CmdMove},
        {"release", &ScenarioRunner::CmdRelease}, {"drag", &ScenarioRunner::CmdDrag},
        {"key", &ScenarioRunner::CmdKey},         {"expect", &ScenarioRunner::CmdExpect},
        {"print", &ScenarioRunner::CmdPrint},     {"screenshot", &ScenarioRunner::CmdScreenshot},
    };
    for (const Command& c : kCommands)
        if (a[0] == c.name) return (this->*c.run)(a);
    throw ScriptError{"unknown command \"" + a[0] + "\""};
}

void ScenarioRunner::CmdFrames(const Args& a) {
    Need(a, 2, 2);
    const int n = Integer(Plain(a, 1));
    if (n < 0) throw ScriptError{"frames needs a count of 0 or more"};
    Frames(n);
}

void ScenarioRunner::CmdWait(const Args& a) {
    Need(a, 2, 2);
    const float s = Seconds(Plain(a, 1), "wait");
    // The margin in the loop keeps a clock that lands a rounding error short of the goal from
    // costing an extra frame: "wait 0.5" is 30 frames, and "wait 0" none.
    const double until = _host.GameTime() + s;
    while (_host.GameTime() + kFrame * 0.01f < until) _host.StepFrame();
}

void ScenarioRunner::CmdUntil(const Args& a) {
    Need(a, 3, 4);
    if (Plain(a, 2) != "shown") throw ScriptError{"until supports only \"shown\""};
    constexpr float kDefaultLimit = 10.0f;
    const float limit = a.size() == 4 ? Seconds(Plain(a, 3), "until") : kDefaultLimit;
    const double deadline = _host.GameTime() + limit;
    // Checked before any frame, so a node already shown passes without moving the game on.
    bool shown = IsShown(Resolve(Plain(a, 1), false));
    while (!shown && _host.GameTime() < deadline) {
        _host.StepFrame();
        // Looked up anew after each frame, since the node may be created, replaced or destroyed
        // meanwhile.
        shown = IsShown(Resolve(Plain(a, 1), false));
    }
    // The stream prints the limit as "10", where std::to_string would give "10.000000".
    std::ostringstream within;
    within << limit;
    Expect(shown, a[1] + " shown within " + within.str() + " s", "it never was");
}

void ScenarioRunner::CmdPress(const Args& a) {
    size_t at = 1;
    float x, y;
    Point(a, at, x, y, true);
    // Checked before the pointer goes down, so a malformed line sends no input. The message uses
    // a[0] because CmdTap comes through here too.
    if (at != a.size()) throw ScriptError{"too many words for \"" + a[0] + "\""};
    // The pointer stays down afterwards, so "move" and "release" on later lines can continue the
    // gesture.
    _host.PointerDown(x, y);
    _host.StepFrame();
}

void ScenarioRunner::CmdTap(const Args& a) {
    CmdPress(a);
    // Press and release fall on separate frames, so the game steps once with the pointer down.
    _host.PointerUp();
    _host.StepFrame();
}

void ScenarioRunner::CmdMove(const Args& a) {
    size_t at = 1;
    float x, y;
    Point(a, at, x, y, false);
    if (at != a.size()) throw ScriptError{"too many words for \"move\""};
    _host.PointerMove(x, y);
    _host.StepFrame();
}

void ScenarioRunner::CmdRelease(const Args& a) {
    Need(a, 1, 1);
    _host.PointerUp();
    _host.StepFrame();
}

void ScenarioRunner::CmdDrag(const Args& a) {
    size_t at = 1;
    float fx, fy, tx, ty;
    Point(a, at, fx, fy, true);
    // Both ends are fixed before the press, so the drag does not follow a target that moves
    // meanwhile. The target may be hidden; the start may not.
    Point(a, at, tx, ty, false);
    float seconds = 0.3f;
    if (at < a.size()) seconds = Seconds(Plain(a, at++), "drag");
    if (at != a.size()) throw ScriptError{"too many words for \"drag\""};
    // The default 0.3 s gives 18 steps. At least one is kept, so a drag of 0 s still reaches its
    // target.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0f)));
    _host.PointerDown(fx, fy);
    _host.StepFrame();
    for (int i = 1; i <= steps; ++i) {
        // Ends at exactly 1, which puts the last move on the target: from x 100 to 190 in 18 steps
        // is 5 pixels a frame.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        _host.PointerMove(fx + (tx - fx) * t, fy + (ty - fy) * t);
        _host.StepFrame();
    }
    _host.PointerUp();
    _host.StepFrame();
}

void ScenarioRunner::CmdKey(const Args& a) {
    Need(a, 2, 2);
    // SDL's key names may hold spaces ("AC Back"); a word writes them as underscores.
    std::string name = Plain(a, 1);
    std::replace(name.begin(), name.end(), '_', ' ');
    if (!_host.KeyDown(name)) throw ScriptError{"unknown key \"" + a[1] + "\""};
    _host.StepFrame();
}

void ScenarioRunner::CmdExpect(const Args& a) {
    // A first bound for all forms; each form then checks its exact count. Misuse throws and ends
    // the script, while a condition that does not hold goes to Expect.
    Need(a, 3, 4);
    // The bare word "store" is taken as the keyword, never as a path.
    if (Plain(a, 1) == "store") {
        Need(a, 4, 4);
        const int want = Integer(Plain(a, 3));
        const int got = _host.StoredInt(Plain(a, 2));
        Expect(got == want, "store " + a[2] + " = " + std::to_string(want), std::to_string(got));
        return;
    }
    const std::string& path = Plain(a, 1);
    const std::string& what = Plain(a, 2);
    // Handled before Resolve, which would throw when nothing matches. Several matches are a plain
    // failure here, and a hidden node is not absent.
    if (what == "absent") {
        Need(a, 3, 3);
        const auto found = Matches(path);
        Expect(found.empty(), path + " absent", std::to_string(found.size()) + " such node(s)");
        return;
    }
    engine::Node* n = Resolve(path, true);
    if (what == "shown" || what == "hidden") {
        Need(a, 3, 3);
        const bool shown = IsShown(n);
        // One comparison serves both words: for "hidden", a node that is not shown gives false ==
        // false and passes.
        Expect(shown == (what == "shown"), path + " " + what, shown ? "shown" : "hidden");
    } else if (what == "interactable" || what == "disabled") {
        Need(a, 3, 3);
        bool interactable = false;
        if (!_host.HasButton(n, interactable)) throw ScriptError{"\"" + path + "\" has no button"};
        Expect(interactable == (what == "interactable"), path + " " + what, interactable ? "interactable" : "disabled");
    } else if (what == "text") {
        Need(a, 4, 4);
        if (a[3].empty() || a[3][0] != '"') throw ScriptError{"expect text needs a quoted text"};
        // Drops the quote mark, so "" in the script expects an empty text.
        const std::string want = a[3].substr(1);
        std::string got;
        if (!_host.HasText(n, got)) throw ScriptError{"\"" + path + "\" has no text"};
        Expect(got == want, path + " text " + Quote(want), Quote(got));
    } else if (what == "onscreen" || what == "offscreen") {
        Need(a, 3, 3);
        // The centre: where a drag from the node's path took hold of it.
        const auto r = _host.ScreenRect(n);
        const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
        // Only the centre counts, and the edges belong to the window: at a width of 720, x = 720
        // is on screen even though half the node is outside.
        const bool inside = cx >= 0 && cy >= 0 && cx <= static_cast<float>(_host.WindowWidth()) && cy <= static_cast<float>(_host.WindowHeight());
        char found[64];
        std::snprintf(found, sizeof found, "centre at %.0f %.0f", cx, cy);
        Expect(inside == (what == "onscreen"), path + " " + what, found);
    } else if (what == "color") {
        Need(a, 4, 4);
        const std::string& want = Plain(a, 3);
        // Alpha starts at 1, so a colour of six digits also expects the image to be fully opaque.
        float rgba[4] = {0, 0, 0, 1};
        if (!ParseHexColor(want, rgba)) throw ScriptError{"expect color wants RRGGBB or RRGGBBAA, not \"" + want + "\""};
        nlohmann::json j;
        _host.DescribeWidgets(n, j);
        if (!j.contains("color")) throw ScriptError{"\"" + path + "\" has no image"};
        bool same = true;
        // Half a step of 1/255 plus a little slack for rounding: a channel of 0.5 matches 80,
        // which is 128/255, though they differ by almost exactly that half step.
        for (int i = 0; i < 4; ++i) same = same && std::fabs(j["color"][i].get<float>() - rgba[i]) <= 0.5f / 255.0f + 1e-4f;
        Expect(same, path + " color " + want, HexColor(j["color"]));
    } else if (what == "children") {
        Need(a, 4, 4);
        const int want = Integer(Plain(a, 3));
        // Counts direct children only, inactive ones included.
        int live = 0;
        for (size_t i = 0; i < n->ChildCount(); ++i)
            if (!n->Child(i)->IsDestroying()) ++live;
        Expect(live == want, path + " children " + std::to_string(want), std::to_string(live));
    } else {
        throw ScriptError{"unknown expectation \"" + what + "\""};
    }
}

void ScenarioRunner::CmdPrint(const Args& a) {
    Need(a, 2, 2);
    _out << Describe(Resolve(Plain(a, 1), true)).dump() << std::endl;
}

void ScenarioRunner::CmdScreenshot(const Args& a) {
    Need(a, 2, 2);
    std::string error;
    // The path may be bare or quoted, as one with spaces must be; the quote mark is cut off here.
    if (!_host.Screenshot(a[1][0] == '"' ? a[1].substr(1) : a[1], error)) throw ScriptError{"screenshot failed: " + error};
}

bool ReadScenarioFile(const std::string& file, std::string& text, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "cannot read the script " + file + ": " + why;
        return false;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    // A folder can be opened for reading and would fail only at the read; this gives a clearer
    // reason. If fstat itself fails, the read decides.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("it is a folder");
    }
    // Pipes are fine (a script made on the fly); the bound is on what is read, not on the size.
    // Read a piece at a time: a script is a few kilobytes, the bound is megabytes.
    text.clear();
    char piece[64 * 1024];
    // Runs on at exactly the limit, so a file of that size is accepted once the next read finds
    // its end. One byte more stops the loop, which also bounds an endless source.
    while (text.size() <= ScenarioMaxBytes) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        if (n == 0) break;
        text.append(piece, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (text.size() > ScenarioMaxBytes) return fail("it is larger than " + std::to_string(ScenarioMaxBytes) + " bytes");
    return true;
}
