#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

// Four brushes each paint a line of a 4 x 5 picture, later strokes over earlier ones; only the
// orders that end in the target picture show the exit, any other full attempt offers a retry.
class UIPass20 : public UIPassBase {
public:
    // A colour of 8 bits per channel.
    struct Color32 {
        uint8_t r, g, b, a;
    };
    static constexpr int kBrushCount = 4;
    static constexpr int kCellCount = 20;

    UIPass20();
    void Awake() override;

    // Brush button v + 1 was clicked; ignored while a stroke runs.
    void OnClickBrush(int v);
    // The retry button was clicked: white cells, all brushes back, a fresh attempt.
    void OnClickRe();

    bool IsPlay() const { return _isPlay; }
    const std::string& Write() const { return _write; }
    const std::vector<int32_t>& BrushIndexs(int v) const { return _brushIndexs[v]; }
    Color32 BrushColor(int v) const { return _colors[v]; }

private:
    // Fills the cells and wires the buttons; false when the template lacks a node.
    bool InitUI();
    // The stroke of brush v: one cell at once, then one every 0.02 s, then the attempt is judged.
    engine::Routine IE_Brush(int v);

    std::map<int32_t, engine::ComponentRef<engine::Image>> _brushs;
    std::array<std::vector<int32_t>, kBrushCount> _brushIndexs;
    std::array<Color32, kBrushCount> _colors;
    bool _isPlay = false;
    std::string _answer1;
    std::string _answer2;
    std::string _write;

    std::array<engine::NodeRef, kBrushCount> _brushButtons;
    engine::NodeRef _reButton;
    engine::NodeRef _exit;
};
