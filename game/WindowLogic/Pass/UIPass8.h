#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/ui/Text.h"

// A five-by-five grid of cells, each marked "×" or empty at random; a tap toggles a cell. When
// the marks match the target that the printed clues describe, the exit appears, for good.
class UIPass8 : public UIPassBase {
public:
    static constexpr size_t kCellCount = 25;

    UIPass8();
    void Awake() override;

    // Builds the 25 cells from "Pass8_Button" under "Block/Block", each with a random mark.
    void LoadBlock();
    // Toggles the mark of cell `index` and checks the grid against the target.
    void OnClickBlock(int32_t index);

    const std::vector<std::string>& Write() const { return _write; }
    const std::array<std::string, kCellCount>& Answer() const { return _answer; }

private:
    void CheckSolved();

    std::map<int32_t, engine::ComponentRef<engine::Text>> _blocks;
    std::array<std::string, kCellCount> _answer;
    std::vector<std::string> _write;
    engine::NodeRef _container;
    engine::NodeRef _image;
    engine::NodeRef _exit;
};
