/*
 * Checks the shape of a parsed template and stops at the first fault, naming its place.
 * ValidateTemplate hands the template to an installed validator or else to the built-in check,
 * which tests the top level and then walks the node tree from the root. The validator and the
 * known component types are process-wide and have no lock, so set them before checking starts, not
 * while it runs.
 */
#include "TemplateCheck.h"

#include <utility>

namespace packer {
namespace {

// A static inside the function is built on first use, so a setter works even when called during
// another file's static initialisation. The reference lets the setter replace it in place.
TemplateValidator& InstalledValidator() {
    static TemplateValidator validator;
    return validator;
}

std::set<std::string>& KnownTypes() {
    static std::set<std::string> types;
    return types;
}

// Returns false so that a caller can refuse in one return statement. A bad third child of the root
// gives "a.json: root/children[2]: a node must be an object".
bool Refuse(const std::string& file, const std::string& place, const std::string& what, std::string& error) {
    error = file + ": " + place + ": " + what;
    return false;
}

// Goes depth first: the node's own name, its components, then its children, with the place growing
// at each level, as in root/children[0]/components[1]. Both arrays may be absent, but a null in
// their place is refused. Recursion goes as deep as the template nests.
bool CheckNode(const nlohmann::json& node, const std::string& place, const std::string& file, std::string& error) {
    if (!node.is_object()) return Refuse(file, place, "a node must be an object", error);
    const auto name = node.find("name");
    if (name == node.end() || !name->is_string()) return Refuse(file, place, "a node needs a \"name\" string", error);

    if (const auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) return Refuse(file, place + "/components", "must be an array", error);
        for (size_t i = 0; i < comps->size(); ++i) {
            const std::string at = place + "/components[" + std::to_string(i) + "]";
            const nlohmann::json& c = (*comps)[i];
            if (!c.is_object()) return Refuse(file, at, "a component must be an object", error);
            const auto type = c.find("type");
            if (type == c.end() || !type->is_string())
                return Refuse(file, at, "a component needs a \"type\" string", error);
            // Inside this loop the name is the component's type; it hides the iterator to the
            // node's name above.
            const std::string& name = type->get_ref<const std::string&>();
            if (!KnownTypes().empty() && !KnownTypes().contains(name))
                return Refuse(file, at, "unknown component type \"" + name + "\"", error);
        }
    }
    if (const auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) return Refuse(file, place + "/children", "must be an array", error);
        for (size_t i = 0; i < children->size(); ++i)
            if (!CheckNode((*children)[i], place + "/children[" + std::to_string(i) + "]", file, error)) return false;
    }
    return true;
}

}  // namespace

bool BasicTemplateCheck(const nlohmann::json& tmpl, const std::string& file, std::string& error) {
    if (!tmpl.is_object()) return Refuse(file, "top level", "a template must be an object", error);
    const auto format = tmpl.find("format");
    // Only the presence and kind of the format are tested here, not its value.
    if (format == tmpl.end() || !format->is_string()) return Refuse(file, "top level", "needs a \"format\" string", error);
    const auto root = tmpl.find("root");
    if (root == tmpl.end() || !root->is_object()) return Refuse(file, "top level", "needs a \"root\" object", error);
    return CheckNode(*root, "root", file, error);
}

bool ValidateTemplate(const nlohmann::json& tmpl, const std::string& file, std::string& error) {
    const TemplateValidator& installed = InstalledValidator();
    // A std::function holding nothing tests as false, which selects the built-in check.
    return installed ? installed(tmpl, file, error) : BasicTemplateCheck(tmpl, file, error);
}

void SetTemplateValidator(TemplateValidator validator) { InstalledValidator() = std::move(validator); }

// Replaces the whole set rather than adding to it, so pass all the types in one call.
void SetKnownComponentTypes(std::set<std::string> types) { KnownTypes() = std::move(types); }

}  // namespace packer
