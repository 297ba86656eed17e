#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"

// Payload records. They travel as std::shared_ptr<Record> in a message's Data, so a receiver
// that changes one changes the sender's object.

// How many levels the game has; level numbers run 1 to PassCount.
inline constexpr int32_t PassCount = 20;

// A level number, 1-PassCount.
struct PassData {
    int32_t pass = 0;
};

// Level 7: a tube after its turn.
struct Pass7_TubeData {
    int32_t index = 0;     // from the tube node's name
    int32_t rotation = 0;  // whole degrees about the screen normal
};

// Level 9: one circle of the line puzzle.
struct Pass9_Ligature {
    engine::Vec3 position;                 // its point on the drawn line
    std::vector<engine::NodeRef> nearObj;  // its neighbours
    bool isLight = false;                  // on the line already
    engine::NodeRef thisObj;
};

struct Pass9_GetLigatureCallBack;

// Level 9: the pointer entered a circle; the receiver answers through action during the send.
struct Pass9_GetLigature {
    engine::NodeRef obj;
    std::function<void(std::shared_ptr<Pass9_GetLigatureCallBack>)> action;
};

struct Pass9_GetLigatureCallBack {
    std::shared_ptr<Pass9_Ligature> currLiguture;  // the line's current end, or null
    std::shared_ptr<Pass9_Ligature> thisLiguture;  // the entered circle
};

// Level 11: a wing after its tap.
struct Pass11_Butterfly {
    int32_t index = 0;  // from the wing node's name
    engine::Color color;
};
