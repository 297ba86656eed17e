#pragma once
#include <nlohmann/json_fwd.hpp>
#include <initializer_list>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Node;

// What a component sees of the template it is being made from: node references resolve against
// the new instance, and bad settings are reported with the file and the place.
class TemplateContext {
public:
    virtual ~TemplateContext() = default;
    // A node reference `{"node": "Relative/Path"}` resolved against the instance root; null if absent.
    virtual Node* ResolveNode(const nlohmann::json& ref) = 0;
    // Records a settings error; the instantiation is refused and the message names file and place.
    virtual void Fail(const std::string& message) = 0;

    // Typed readers: absent keys give the fallback, wrong types fail.
    // Numbers beyond ±1000000 are refused like a value of the wrong type (Fail, fallback).
    float Float(const nlohmann::json& s, const char* key, float fallback);
    // Whether a number a component reads itself lies in the same range.
    static bool InRange(float v);
    int Int(const nlohmann::json& s, const char* key, int fallback);
    bool Bool(const nlohmann::json& s, const char* key, bool fallback);
    std::string String(const nlohmann::json& s, const char* key, const std::string& fallback);
    Color ColorValue(const nlohmann::json& s, const char* key, Color fallback);
    Vec2 Vec2Value(const nlohmann::json& s, const char* key, Vec2 fallback);
    Vec3 Vec3Value(const nlohmann::json& s, const char* key, Vec3 fallback);
    // One of a fixed list of names, as its index; absent gives `fallback`, another name fails.
    int Choice(const nlohmann::json& s, const char* key, std::initializer_list<const char*> names, int fallback);
    // The node a reference under `key` names; null when the key is absent (a bad reference fails).
    Node* NodeValue(const nlohmann::json& s, const char* key);
};

// Parses "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool ParseColor(const std::string& text, Color& out);

}  // namespace engine
