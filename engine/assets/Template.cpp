/*
 * Turns JSON text into a checked node tree that can be shared, and makes live instances from it.
 * Text passes the nesting check, the number check and the JSON parser, in that order, before
 * Parser fills the TemplateNodes; the first refusal stops the work and comes back as one message.
 * Instantiate then builds nodes and components off the tree, configures them through an
 * InstanceContext, attaches the root to its parent and only then runs set-up. Place strings
 * recorded while parsing serve again in the messages of that later stage.
 */
#include "engine/assets/Template.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FileResolver.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

using nlohmann::json;

// Deeper trees than this are surely a mistake, and recursion must stay bounded.
constexpr int kMaxDepth = 64;
// Sane reach of a template, in pixels: our screens are a few thousand pixels across. Positions
// and sizes beyond it, or scales that compose beyond it, are mistakes or attacks, and pixel
// arithmetic on them overflows.
constexpr double kMaxCoordinate = 100000.0;
constexpr double kMaxScale = 1000.0;
constexpr double kMaxReach = 1000000.0;
// Templates are a few kilobytes; far more is not one.
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// Line and column (in characters, both from 1) of the byte at `offset`.
void LineColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;  // UTF-8 continuation bytes do not start a new character
        }
    }
}

// nlohmann's message without its own prefix: "syntax error while parsing value - ...".
std::string ParseErrorDetail(const std::string& what) {
    // The search text has a space, so it skips the "parse_error" inside the bracketed id and finds
    // the words after it. What follows the next ": " is the detail; the library's own position
    // before it is dropped because the caller gives line and column itself.
    const size_t at = what.find("parse error");
    if (at != std::string::npos) {
        const size_t colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // Messages of another shape lose only their bracketed id, and one without a bracket comes back
    // whole.
    const size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Offset of the first number token outside strings that a 32-bit float cannot hold, or npos.
// JSON spells numbers a double cannot hold (1e999) and the game reads every number as a float.
size_t FindOutOfRangeNumber(std::string_view text, size_t& length) {
    // This runs before the JSON parser, so the text may be malformed. Each branch moves i forward,
    // which ends the scan on such text too.
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        // Digits inside strings are not numbers. A backslash takes the next character with it, so
        // an escaped quote does not end the string; an unclosed string carries i to the end or
        // past it, and the outer loop stops.
        if (c == '"') {
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // The token is taken greedily and may be no valid number, such as 1-2. strtod then
            // judges the part it can read, and the JSON parser refuses the rest later.
            size_t end = i + 1;
            while (end < n && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == 'e' ||
                               text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            const std::string token(text.substr(i, end - i));
            const double v = std::strtod(token.c_str(), nullptr);
            // 1e999 becomes infinity in strtod, while 1e39 is a finite double but above the float
            // maximum of about 3.4e38, so both tests are needed. Numbers too small for a float
            // pass.
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
                length = end - i;
                return i;
            }
            i = end;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

// Checks a document while copying it into TemplateNodes. On failure the nodes stay half filled, so
// the caller must throw them away, as FromJson does.
class Parser {
public:
    explicit Parser(const std::string& file) : _file(file) {}

    // Returns false so that a check can refuse and leave in one statement. The first message is
    // kept, as it is the one nearest the cause.
    bool Fail(const std::string& place, const std::string& message) {
        if (_error.empty()) _error = place.empty() ? _file + ": " + message : _file + ": " + place + ": " + message;
        return false;
    }
    const std::string& Error() const { return _error; }

    bool ParseDocument(const json& doc, TemplateNode& root) {
        if (!doc.is_object()) return Fail("", "the top level must be an object with \"format\" and \"root\"");
        // Unknown keys are looked for before missing ones, so a misspelt "format" is reported
        // under the name the writer typed.
        for (auto& [key, value] : doc.items())
            if (key != "format" && key != "root") return Fail("", "unknown key " + Quoted(key));
        auto format = doc.find("format");
        if (format == doc.end()) return Fail("", "\"format\" is missing");
        // The type test must come first: get_ref throws when the value is not a string.
        if (!format->is_string() || format->get_ref<const std::string&>() != Template::kFormat)
            return Fail("", std::string("\"format\" must be \"") + Template::kFormat + "\"");
        auto rootJson = doc.find("root");
        if (rootJson == doc.end()) return Fail("", "\"root\" is missing");
        // Reach is counted from the template's own root; the scales of the parent an instance will
        // later join play no part.
        return ParseNode(*rootJson, "root", 0, root, Reach{0.0, 1.0});
    }

private:
    // Entries the array does not have keep what the caller put in out, which is how a missing z
    // gets its default. After a refusal, out may be partly overwritten.
    static bool ReadVec(const json& v, size_t minSize, size_t maxSize, float out[3]) {
        if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            out[i] = v[i].get<float>();
        }
        return true;
    }

    static double Largest(std::initializer_list<float> values) {
        double m = 0.0;
        for (float v : values) m = std::max(m, std::fabs(static_cast<double>(v)));
        return m;
    }

    // Where a node and its subtree can reach from the template's root: the offset of its origin
    // and the product of the scales above and at it.
    struct Reach {
        // An estimate from the largest axis alone. Offsets add up as magnitudes, so opposite
        // positions do not cancel, and rotation is not counted.
        double offset = 0.0;
        double scale = 1.0;
    };

    bool ParseNode(const json& j, const std::string& place, int depth, TemplateNode& node, Reach above) {
        node.place = place;
        // The root has depth 0, so a node at depth 64 is still accepted and one at 65 is refused
        // before its children are visited.
        if (depth > kMaxDepth) return Fail(place, "nodes are nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object()) return Fail(place, "a node must be an object");
        auto name = j.find("name");
        if (name == j.end()) return Fail(place, "node has no \"name\"");
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            return Fail(place, "\"name\" must be a non-empty string");
        node.name = name->get<std::string>();
        // Paths are made of names, so a name cannot hold the separator.
        if (node.name.find('/') != std::string::npos) return Fail(place, "\"name\" must not contain '/'");

        for (auto& [key, value] : j.items()) {
            float v[3] = {0, 0, 0};
            if (key == "name") {
                continue;
            } else if (key == "tag") {
                if (!value.is_string()) return Fail(place, "\"tag\" must be a string");
                node.tag = value.get<std::string>();
            } else if (key == "active") {
                if (!value.is_boolean()) return Fail(place, "\"active\" must be true or false");
                node.active = value.get<bool>();
            } else if (key == "position") {
                if (!ReadVec(value, 2, 3, v)) return Fail(place, "\"position\" must be [x, y] or [x, y, z]");
                if (Largest({v[0], v[1], v[2]}) > kMaxCoordinate) return Fail(place, "\"position\" must lie within ±100000");
                node.position = {v[0], v[1], v[2]};
            } else if (key == "size") {
                if (!ReadVec(value, 2, 2, v)) return Fail(place, "\"size\" must be [w, h]");
                if (Largest({v[0], v[1]}) > kMaxCoordinate) return Fail(place, "\"size\" must lie within ±100000");
                node.size = {v[0], v[1]};
            } else if (key == "scale") {
                // ReadVec leaves z alone when only two numbers are given, so [2, 3] becomes (2, 3,
                // 1) rather than flattening the node with a z of 0.
                v[2] = 1.0f;
                if (!ReadVec(value, 2, 3, v)) return Fail(place, "\"scale\" must be [x, y] or [x, y, z]");
                if (Largest({v[0], v[1], v[2]}) > kMaxScale) return Fail(place, "\"scale\" must lie within ±1000");
                node.scale = {v[0], v[1], v[2]};
            } else if (key == "rotation") {
                if (!value.is_number()) return Fail(place, "\"rotation\" must be a number");
                node.rotation = value.get<float>();
            } else if (key == "components") {
                if (!value.is_array()) return Fail(place, "\"components\" must be an array");
                for (size_t i = 0; i < value.size(); ++i) {
                    TemplateComponent c;
                    // ParseComponent has already recorded the error with its own, more exact
                    // place, so nothing is added here.
                    if (!ParseComponent(value[i], place + "/components[" + std::to_string(i) + "]", c)) return false;
                    node.components.push_back(std::move(c));
                }
            } else if (key == "children") {
                continue;  // once this node's own keys are known
            } else {
                // A misspelt key would otherwise be dropped without a word.
                return Fail(place, "unknown key " + Quoted(key));
            }
        }
        // Each key is in range; composed down the tree they must stay in reach as well.
        const Reach here{above.offset + Largest({node.position.x, node.position.y, node.position.z}) * above.scale,
                         above.scale * Largest({node.scale.x, node.scale.y, node.scale.z})};
        // A node at x 500 with width 600 below a parent at the origin with scale 1000 gives 500 *
        // 1000 + 600 * 1000 = 1100000 and is refused, though each value is within its own limit.
        if (here.offset + Largest({node.size.x, node.size.y}) * here.scale > kMaxReach)
            return Fail(place, "with the positions and scales above it, the node reaches beyond 1000000 pixels");
        // The children need this node's final Reach. The JSON object hands out its keys sorted by
        // name, so "children" comes before "position" and "scale" in the loop above, whatever
        // order the file has.
        auto children = j.find("children");
        if (children != j.end()) {
            if (!children->is_array()) return Fail(place, "\"children\" must be an array");
            for (size_t i = 0; i < children->size(); ++i) {
                TemplateNode child;
                if (!ParseNode((*children)[i], place + "/children[" + std::to_string(i) + "]", depth + 1, child, here))
                    return false;
                node.children.push_back(std::move(child));
            }
        }
        return true;
    }

    // Checks only the type. The other keys are judged by the component's own Configure, so a
    // template can parse well and still be refused by Instantiate.
    bool ParseComponent(const json& j, const std::string& place, TemplateComponent& c) {
        c.place = place;
        if (!j.is_object()) return Fail(place, "a component must be an object");
        auto type = j.find("type");
        if (type == j.end()) return Fail(place, "component has no \"type\"");
        if (!type->is_string()) return Fail(place, "\"type\" must be a string");
        c.type = type->get<std::string>();
        // Component types must therefore be registered before a template that uses them is parsed.
        if (!ComponentRegistry::Instance().Has(c.type)) return Fail(place, "unknown component type " + Quoted(c.type));
        // The whole object is copied, "type" included, so the template does not depend on the
        // parsed document staying alive.
        c.settings = j;
        return true;
    }

    // A reference, not a copy: the string must outlive the parser.
    const std::string& _file;
    std::string _error;
};

// What components see while an instance is configured: references resolve inside the new instance.
class InstanceContext : public TemplateContext {
public:
    InstanceContext(Node* root, const std::string& file) : _root(root), _file(file) {}

    // Must be called before each Configure, or a failure would be reported at the previous
    // component's place.
    void SetPlace(const std::string& place, const std::string& type) { _where = place + " (" + type + ")"; }

    // Returns null both for an explicit JSON null, which is a valid empty reference, and for a
    // refused one. Only the latter records an error, so Failed tells them apart.
    Node* ResolveNode(const nlohmann::json& ref) override {
        if (ref.is_null()) return nullptr;
        auto path = ref.is_object() ? ref.find("node") : ref.end();
        // The size test refuses extra keys next to "node", so a misspelt addition is reported too.
        if (!ref.is_object() || path == ref.end() || !path->is_string() || ref.size() != 1) {
            Fail("a node reference must be {\"node\": \"Relative/Path\"}");
            return nullptr;
        }
        const std::string& p = path->get_ref<const std::string&>();
        // The search starts at the instance's root, not at the node whose component holds the
        // reference.
        Node* n = _root->Find(p);
        if (!n) Fail("no node at " + Quoted(p) + " in this template");
        return n;
    }

    void Fail(const std::string& message) override {
        // A component may carry on after a failure and fail again; the first message stays.
        if (_error.empty()) _error = _file + ": " + _where + ": " + message;
    }

    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

private:
    Node* _root;
    const std::string& _file;
    std::string _where;
    std::string _error;
};

// Pairs a live node with its description. components[i] was made from source->components[i], and
// Instantiate relies on these matching indexes. source points into the Template, which must
// outlive the list.
struct BuiltNode {
    std::shared_ptr<Node> node;
    const TemplateNode* source;
    std::vector<std::shared_ptr<Component>> components;
};

// Makes the nodes and components of one template node and its subtree, in pre-order.
bool Build(const TemplateNode& src, const std::shared_ptr<Node>& node, std::vector<BuiltNode>& out, std::string& error,
           const std::string& file) {
    node->SetTag(src.tag);
    node->SetLocalPosition(src.position);
    node->SetSize(src.size);
    node->SetLocalScale(src.scale);
    node->SetRotationZ(src.rotation);
    node->SetActive(src.active);
    BuiltNode built{node, &src, {}};
    for (const TemplateComponent& tc : src.components) {
        auto c = ComponentRegistry::Instance().Create(tc.type);
        if (!c) {
            // The type was known when the template was parsed; it has been unregistered since.
            error = file + ": " + tc.place + ": unknown component type " + Quoted(tc.type);
            return false;
        }
        node->AttachComponent(c, false);
        built.components.push_back(std::move(c));
    }
    // Added before the children are visited, which gives the parents-first order that configuring
    // and set-up follow.
    out.push_back(std::move(built));
    for (const TemplateNode& child : src.children) {
        auto childNode = Node::Create(child.name);
        node->AddChild(childNode);
        if (!Build(child, childNode, out, error, file)) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const Template> Template::FromJson(const nlohmann::json& doc, const std::string& file, std::string& error) {
    Parser parser(file);
    auto t = std::make_shared<Template>();
    if (!parser.ParseDocument(doc, t->_root)) {
        error = parser.Error();
        return nullptr;
    }
    t->_file = file;
    // Only the last extension goes: "UI/Pass3.v2.json" gives "Pass3.v2". The instance root takes
    // this name, not the "name" key of the template's root node.
    t->_name = std::filesystem::path(file).stem().string();
    return t;
}

bool Template::CheckNumbers(std::string_view text, const std::string& file, std::string& error) {
    size_t length = 0;
    const size_t at = FindOutOfRangeNumber(text, length);
    if (at == std::string_view::npos) return true;
    size_t line = 1, column = 1;
    LineColumn(text, at, line, column);
    // A number may have thousands of digits, so the message shows at most the first 40 characters.
    std::string shown(text.substr(at, std::min<size_t>(length, 40)));
    if (length > 40) shown += "...";
    error = file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": the number " + shown +
            " is out of range (numbers must fit a 32-bit float)";
    return false;
}

bool Template::CheckNesting(std::string_view text, const std::string& file, std::string& error) {
    const size_t at = FindTooDeepJson(text);
    if (at == std::string_view::npos) return true;
    size_t line = 1, column = 1;
    LineColumn(text, at, line, column);
    error = file + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
            ": arrays and objects are nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
    return false;
}

std::shared_ptr<const Template> Template::Parse(std::string_view text, const std::string& file, std::string& error) {
    // Both checks work on the raw text, where the position of a fault is still known. Text that
    // fails both is reported for its nesting.
    if (!CheckNesting(text, file, error) || !CheckNumbers(text, file, error)) return nullptr;
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // e.byte counts the bytes read up to and including the one at fault.
        size_t line = 1, column = 1;
        // A fault at the fifth byte has e.byte 5 and so offset 4; the test for 0 keeps the
        // subtraction from wrapping around.
        LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        error = file + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": invalid JSON: " + ParseErrorDetail(e.what());
        return nullptr;
    } catch (const json::exception& e) {
        // Any other refusal of the JSON library (none is expected once the numbers passed).
        error = file + ": invalid JSON: " + ParseErrorDetail(e.what());
        return nullptr;
    }
    return FromJson(doc, file, error);
}

std::shared_ptr<const Template> Template::Load(const std::filesystem::path& path, const std::string& file, std::string& error) {
    std::string text, why;
    if (!FileResolver::ReadFile(path, text, why, kMaxFileBytes)) {
        error = file + ": " + why;
        return nullptr;
    }
    return Parse(text, file, error);
}

bool InsideInstanceOf(const Node* node, const Template& tmpl) {
    // Instances are recognised by file name, so two Template objects loaded under the same name
    // count as one. A template without a name cannot be recognised this way.
    if (tmpl.File().empty()) return false;
    for (const Node* n = node; n; n = n->Parent())
        if (n->InstanceOf() == tmpl.File()) return true;
    return false;
}

Node* Instantiate(const Template& tmpl, Node* parent) {
    // The default is filled in first, so the check below covers the scene root as well.
    if (!parent) parent = Engine::Current().SceneRoot();
    // An instance inside an instance of the same template would make the next copy in turn.
    if (InsideInstanceOf(parent, tmpl)) {
        Log::Error("template", tmpl.File() + ": instantiated inside its own instance at \"" + parent->Path() +
                                   "\"; refused (a template must not instantiate itself)");
        return nullptr;
    }

    // Everything is built and configured off the tree, so a refusal leaves nothing behind.
    auto root = Node::Create(tmpl.Name());
    // InsideInstanceOf looks for this mark, so it must be set before any component's set-up can
    // try to instantiate the template again.
    root->SetInstanceOf(tmpl.File());
    std::vector<BuiltNode> built;
    std::string error;
    if (!Build(tmpl.Root(), root, built, error, tmpl.File())) {
        Log::Error("template", error);
        return nullptr;
    }
    InstanceContext context(root.get(), tmpl.File());
    // Configuring waits until the whole subtree exists, so a component can refer to a node that
    // comes later in the file.
    for (const BuiltNode& b : built) {
        for (size_t i = 0; i < b.components.size(); ++i) {
            const TemplateComponent& tc = b.source->components[i];
            context.SetPlace(tc.place, tc.type);
            try {
                // Reading a setting as the wrong JSON type throws; the handler below turns that
                // into an ordinary refusal with file and place.
                b.components[i]->Configure(tc.settings, context);
            } catch (const nlohmann::json::exception& e) {
                context.Fail(e.what());
            }
            if (context.Failed()) {
                Log::Error("template", context.Error());
                return nullptr;
            }
        }
    }

    // The root joins its parent before set-up, so components find themselves in their final place
    // in the tree when it runs.
    parent->AddChild(root);
    for (const BuiltNode& b : built)
        for (auto& c : b.components) RunSetup(*c);
    // The pointer does not own the instance; a caller that keeps it across frames needs a NodeRef,
    // as SceneHandle does.
    return root.get();
}

}  // namespace engine
