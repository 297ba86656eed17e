// Manifest reader: any bytes as a package manifest. What it accepts must write back to a
// manifest that reads the same.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/assets/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto m = engine::Manifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "manifest.json", error);
    if (!m) {
        fuzz::Require(error.rfind("manifest.json: ", 0) == 0);
        return 0;
    }
    const std::string written = m->ToJson();
    const auto again = engine::Manifest::Parse(written, "manifest.json", error);
    fuzz::Require(again && again->package == m->package && again->version == m->version && again->files.size() == m->files.size());
    return 0;
}
