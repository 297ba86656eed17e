#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// What the scenario runner needs of the running game. The game app implements it over the real
// engine; the runner itself only speaks in window pixels and node paths.
class ScenarioHost {
public:
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;  // window pixels, top-left origin
    };
    virtual ~ScenarioHost() = default;
    virtual void StepFrame() = 0;
    virtual double GameTime() const = 0;
    virtual int WindowWidth() const = 0;
    virtual int WindowHeight() const = 0;
    // Pointer and keys, in window pixels with the origin at the top left.
    virtual void PointerDown(float x, float y) = 0;
    virtual void PointerMove(float x, float y) = 0;
    virtual void PointerUp() = 0;
    // Returns false when the name is no key.
    virtual bool KeyDown(const std::string& name) = 0;
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    virtual int StoredInt(const std::string& key) const = 0;
    // Top-level nodes of every loaded scene, in drawing order.
    virtual std::vector<engine::Node*> TopLevelNodes() const = 0;
    virtual Rect ScreenRect(engine::Node* node) const = 0;
    // Adds the node's widget state (image colour, text, interactable, line points) to `out`.
    virtual void DescribeWidgets(engine::Node* node, nlohmann::json& out) const = 0;
    // Whether the node has a button, and whether it is interactable.
    virtual bool HasButton(engine::Node* node, bool& interactable) const = 0;
    // Whether the node has a text, and what it says.
    virtual bool HasText(engine::Node* node, std::string& text) const = 0;
};
