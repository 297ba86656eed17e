/*
 * Turns the command line into an Options value by walking the arguments once from left to right.
 * Options and the two file names may come in any order; the names are collected aside and assigned
 * only after the whole line has parsed. Numbers are range checked here, while paths are stored
 * unchecked for the caller to resolve. On failure the options may be partly filled and should not
 * be used.
 */
#include "PreviewOptions.h"

#include <charconv>

namespace preview {
namespace {

// The whole text must be a number. from_chars takes no leading blanks or plus sign and reports
// overflow through ec, and the p == end test refuses a tail such as "12px".
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first x: "720x1584" gives 720 and 1584. "1x2x3" fails because "2x3" is not fully
// read, and "720x" because the second part is empty.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 && w <= 8192 &&
           h <= 8192;
}

}  // namespace

// The defaults named here are also set in Options and, for --root, in the preview's main; change
// them together.
const char* Usage() {
    return "usage: preview FILE.json OUT.png [--size WxH] [--root DIR] [--under FILE.json]...\n"
           "               [--show PATH]... [--hide PATH]... [--fill PATH FILE.json N]\n"
           "               [--text PATH TEXT]... [--frames N]\n"
           "  --size    window size in pixels (default 720x1584)\n"
           "  --root    package folder sprites and fonts are found in, after content/Builtin\n"
           "            (default content/DefaultPackage)\n"
           "  --under   another template instantiated first, drawn beneath (repeatable)\n"
           "  --show    show a node by path, in the previewed instance or one beneath (repeatable)\n"
           "  --hide    hide a node by path, likewise (repeatable)\n"
           "  --fill    instantiate FILE.json N times under PATH, numbering each child \"Text\"\n"
           "  --text    set the text of the node at PATH, likewise (repeatable)\n"
           "  --frames  frames to step before the picture (default 1)\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // True if n values follow position i. With five arguments and --fill at index 1, 1 + 3 < 5
        // holds; at index 2 it does not.
        const auto need = [&](size_t n) {
            if (i + n < args.size()) return true;
            error = a + " needs " + std::to_string(n) + (n == 1 ? " value" : " values");
            return false;
        };
        if (a == "--size") {
            if (!need(1)) return false;
            if (!ParseSize(args[++i], o.width, o.height)) {
                // i already points at the value here, so the message quotes it and not the option.
                error = "--size '" + args[i] + "' is not WxH";
                return false;
            }
        } else if (a == "--root") {
            if (!need(1)) return false;
            o.root = args[++i];
        } else if (a == "--under") {
            if (!need(1)) return false;
            o.under.push_back(args[++i]);
        } else if (a == "--show") {
            if (!need(1)) return false;
            o.show.push_back(args[++i]);
        } else if (a == "--hide") {
            if (!need(1)) return false;
            o.hide.push_back(args[++i]);
        } else if (a == "--fill") {
            if (!need(3)) return false;
            Fill f{args[i + 1], args[i + 2], 0};
            if (!ParseInt(args[i + 3], f.count) || f.count < 0 || f.count > 1000) {
                error = "--fill count '" + args[i + 3] + "' is not a number from 0 to 1000";
                return false;
            }
            o.fills.push_back(f);
            // The values were read relative to i, so it moves past all three only now.
            i += 3;
        } else if (a == "--text") {
            if (!need(2)) return false;
            o.texts.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        } else if (a == "--frames") {
            if (!need(1)) return false;
            if (!ParseInt(args[++i], o.frames) || o.frames < 1 || o.frames > 10000) {
                error = "--frames '" + args[i] + "' is not a number from 1 to 10000";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" passes as a file name.
            error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = "expected FILE.json and OUT.png";
        return false;
    }
    o.file = positional[0];
    o.out = positional[1];
    return true;
}

}  // namespace preview
