#pragma once
#include <string>
#include <utility>
#include <vector>

namespace preview {

// A template instantiated N times under a node of the previewed instance, with the child
// "Text" of each copy numbered 1..N (stands in for buttons the game's code adds).
struct Fill {
    std::string path;
    std::string templateFile;
    int count = 0;
};

struct Options {
    std::string file;
    std::string out;
    int width = 720;
    int height = 1584;
    std::string root;  // empty: content/DefaultPackage of the source tree
    std::vector<std::string> under;  // templates drawn first, beneath the previewed one
    std::vector<std::string> show;   // node paths in the instance to show
    std::vector<std::string> hide;   // node paths in the instance to hide
    std::vector<Fill> fills;
    std::vector<std::pair<std::string, std::string>> texts;  // node path, text to show
    int frames = 1;
};

// Parses the command line; false with `error` set (usage or the bad argument).
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

const char* Usage();

}  // namespace preview
