#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace engine {

class Node;

// One component of a template node: its type and its settings (the whole JSON object).
struct TemplateComponent {
    std::string type;
    nlohmann::json settings;
    std::string place;  // "root/children[0]/components[1]", for messages
};

// One node of a template, with every key of the format filled in (defaults where absent).
struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{};
    Vec2 size{100.0f, 100.0f};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    std::string place;  // "root/children[0]"
};

// A parsed and checked template (docs/templates.md). Immutable once made; handles share it.
class Template {
public:
    // The format string every template carries.
    static constexpr const char* kFormat = "brainpass-template/1";

    // Parses template text. `file` names the template in messages ("UI/Pass3.json") and gives
    // the template its name (the file name without extension). Null with `error` set on refusal.
    static std::shared_ptr<const Template> Parse(std::string_view text, const std::string& file, std::string& error);
    // Refuses a number a 32-bit float cannot hold (1e999, 1e39) with file, line and column. Parse
    // runs it first; the package builder runs it on the text of every template.
    static bool CheckNumbers(std::string_view text, const std::string& file, std::string& error);
    // Refuses arrays and objects nested deeper than the JSON limit, with file, line and column
    // of the bracket that goes too deep. Parse runs it first; so does the package builder.
    static bool CheckNesting(std::string_view text, const std::string& file, std::string& error);
    // Checks already-parsed JSON the same way (the package builder uses this).
    static std::shared_ptr<const Template> FromJson(const nlohmann::json& json, const std::string& file, std::string& error);
    // Reads and parses a file; `file` is the name used in messages.
    static std::shared_ptr<const Template> Load(const std::filesystem::path& path, const std::string& file, std::string& error);

    // Name of the template: the instance root takes it.
    const std::string& Name() const { return _name; }
    // The file as named in messages.
    const std::string& File() const { return _file; }
    const TemplateNode& Root() const { return _root; }

private:
    std::string _name;
    std::string _file;
    TemplateNode _root;
};

// Creates a new instance of the template as the last child of parent (the scene root when null):
// every node, every component configured from its settings, then set-up of every component,
// parents before children and in component order, with becomes-active for shown ones, all before
// this returns; their start step follows in the next frame. If a component refuses its settings,
// nothing is added, the error is logged naming the file and the place, and null is returned.
Node* Instantiate(const Template& tmpl, Node* parent);

// Whether node is, or lies below, an instance of tmpl. A component inside an instance that makes
// another of the same template would go on making them; Instantiate refuses that below itself,
// and a component that instantiates elsewhere asks this first.
bool InsideInstanceOf(const Node* node, const Template& tmpl);

}  // namespace engine
