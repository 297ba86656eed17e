#pragma once
#include <memory>

#include "Component/Data/GameData.h"
#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

// On every cell of the level-9 grid: a press on "Image1" starts the line; entering a circle asks
// the level for the line's end and extends the line when the circle is a free neighbour of it.
class Pass9_LigatureImageListener : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerEnterHandler {
public:
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerEnter(const engine::PointerEvent& event) override;
    // The level's reply: the line's end (or null) and this circle's record.
    void GetLigatureCallBack(std::shared_ptr<Pass9_GetLigatureCallBack> reply);
};
