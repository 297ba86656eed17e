#pragma once

namespace engine {

// What a scene load does with the scene already loaded.
enum class SceneLoadMode {
    Single,    // the loaded scene's nodes go; nodes kept across scenes stay
    Additive,  // the new scene joins the loaded one
};

}  // namespace engine
