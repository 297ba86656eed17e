#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Component/Data/GameData.h"
#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/ui/LineRenderer.h"

// One-stroke line: press the black circle and drag through every circle, each an orthogonal
// neighbour of the line's end; lifting the pointer erases the line.
class UIPass9 : public UIPassBase {
public:
    void Awake() override;
    void Update() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    // Builds the circle records and attaches the circle listeners.
    void InitLigature();
    // Circle name -> its neighbours' names, in a fixed order.
    static std::map<std::string, std::vector<std::string>> GetNames();

    const std::vector<engine::Vec3>& LineRendererNums() const { return _lineRendererNums; }
    engine::Node* CurrLigature() const { return _currLigature.Get(); }
    // The record of a circle, or null for a cell that takes no part.
    std::shared_ptr<Pass9_Ligature> LigatureOf(const engine::Node* circle) const;
    size_t LigatureCount() const { return _ligatureImages.size(); }

private:
    void Light(engine::Node* circle);
    void EraseLine();

    // Keyed by the circle node; the keys are identities only and are never followed.
    std::map<const engine::Node*, std::shared_ptr<Pass9_Ligature>> _ligatureImages;
    engine::ComponentRef<engine::LineRenderer> _lineRenderer;
    engine::NodeRef _currLigature;
    std::vector<engine::Vec3> _lineRendererNums;
    engine::NodeRef _image;
    engine::NodeRef _exit;
};
