#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;

// Finds what the pointer lands on, in the order things are drawn.
class Raycaster {
public:
    // The topmost shown node (drawn last) whose enabled image or text takes pointer input and
    // covers the canvas point; masks cut off what lies outside them. Null when nothing is hit.
    static Node* TopmostAt(Vec2 world);
    // The same search below one subtree only.
    static Node* TopmostIn(Node* root, Vec2 world);
};

}  // namespace engine
