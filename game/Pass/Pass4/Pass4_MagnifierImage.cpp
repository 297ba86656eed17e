/*
 * Turns trigger contacts into enter and exit messages, letting through only colliders whose tag
 * equals this node's own. The messages carry no data, so a receiver learns just that a match began
 * or ended.
 */
#include "Pass/Pass4/Pass4_MagnifierImage.h"

#include "EventDefine/HomeEventDefine.h"
#include "engine/physics/Collider2D.h"

bool Pass4_MagnifierImage::SameTag(engine::Collider2D& other) {
    // A collider without a node matches nothing, so it raises neither message.
    const engine::Node* otherNode = other.GetNode();
    return otherNode && otherNode->Tag() == GetNode()->Tag();
}

void Pass4_MagnifierImage::OnTriggerEnter2D(engine::Collider2D& other) {
    if (SameTag(other)) HomeEventDefine::Pass4_MagnifierEnter::SendEventMessage();
}

void Pass4_MagnifierImage::OnTriggerExit2D(engine::Collider2D& other) {
    if (SameTag(other)) HomeEventDefine::Pass4_MagnifierExit::SendEventMessage();
}
