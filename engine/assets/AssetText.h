#pragma once
#include <string>
#include <string_view>

namespace engine::detail {

// A name in double quotes, as error lines show file names and locations.
inline std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

inline bool IsTemplateFile(std::string_view file) { return file.size() > 5 && file.substr(file.size() - 5) == ".json"; }

}  // namespace engine::detail
