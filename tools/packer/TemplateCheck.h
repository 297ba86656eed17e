#pragma once
#include <functional>
#include <set>
#include <string>

#include "engine/core/Json.h"

namespace packer {

// A check of one parsed template. `file` names the template file in messages;
// on refusal `error` reads "<file>: <place>: <what>".
using TemplateValidator = std::function<bool(const nlohmann::json&, const std::string& file, std::string& error)>;

// Runs the installed validator, or the built-in structural check when none is installed.
bool ValidateTemplate(const nlohmann::json& tmpl, const std::string& file, std::string& error);

// Installs the check that knows the real component registry; an empty function restores the built-in.
void SetTemplateValidator(TemplateValidator validator);

// The built-in check, by the template format: an object with "format" and a "root" node; every
// node an object with a "name" string; "components" and "children" arrays of objects; every
// component with a "type" string, which must be one of the known types once any are set.
bool BasicTemplateCheck(const nlohmann::json& tmpl, const std::string& file, std::string& error);

// Component type names the built-in check accepts. Empty (the default) accepts any name.
void SetKnownComponentTypes(std::set<std::string> types);

}  // namespace packer
