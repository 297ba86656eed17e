/*
 * Builds small scenes of square triggers and turns their contacts into text lines that tests can
 * compare. Piece makes a node with a collider and a log, Frames steps the engine, and the logs of
 * all pieces append to one list in the order their handlers are called. Take empties that list, so
 * each check sees only what happened since the last one.
 */
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerHandler2D.h"

namespace physicstest {

inline constexpr float kFrame = 1.0f / 60.0f;
using Lines = std::vector<std::string>;

// Writes "<node> enter <other node>" and "<node> exit <other node>" lines.
class ContactLog : public engine::Component, public engine::ITriggerHandler2D {
public:
    // Keeps a reference, so the list must stay alive as long as the handlers can be called.
    explicit ContactLog(Lines& lines) : _lines(lines) {}
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        _lines.push_back(GetNode()->Name() + " enter " + other.GetNode()->Name());
        // The line is written before the hook runs, so anything the hook causes is logged after
        // the contact that caused it.
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(engine::Collider2D& other) override {
        _lines.push_back(GetNode()->Name() + " exit " + other.GetNode()->Name());
    }
    std::function<void(engine::Collider2D&)> onEnter;

private:
    Lines& _lines;
};

// One engine per test, stepped by the fixed headless frame.
class PhysicsTest : public ::testing::Test {
protected:
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) _engine.Step(kFrame);
    }
    // A 100 x 100 box trigger with a contact log, at (x, y), moving if `moving`.
    engine::Node* Piece(const std::string& name, float x, float y, bool moving, engine::Node* parent = nullptr) {
        engine::Node* n = parent ? parent->CreateChild(name) : _engine.CreateSceneNode(name);
        n->SetLocalPosition({x, y, 0});
        n->SetSize({100, 100});
        n->AddComponent<engine::BoxCollider2D>();
        // A piece that does not move gets a collider but no body.
        if (moving) n->AddComponent<engine::Rigidbody2D>();
        n->AddComponent<ContactLog>(_lines);
        return n;
    }
    static void MoveTo(engine::Node* n, float x, float y) { n->SetLocalPosition({x, y, 0}); }
    Lines Take() { return std::exchange(_lines, {}); }

    engine::Engine _engine;
    Lines _lines;
};

}  // namespace physicstest
