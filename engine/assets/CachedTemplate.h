#pragma once
#include <memory>
#include <string>

namespace engine {

class Template;

// A template loaded by a package, counted by the handles that hold it.
namespace detail {
struct CachedTemplate {
    std::string file;
    std::shared_ptr<const Template> tmpl;
    int handles = 0;
};
}  // namespace detail

}  // namespace engine
