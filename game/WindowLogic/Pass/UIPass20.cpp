/*
 * Each brush click starts a coroutine that colours its cells one by one, then appends the brush
 * index to _write and judges the order so far. _isPlay keeps strokes from overlapping, so the
 * indices stand in the order of the clicks. A matching order shows the exit; four strokes without
 * a match show the retry button, which resets cells, brushes and _write.
 */
#include "WindowLogic/Pass/UIPass20.h"

#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"

namespace {
// Buttons are numbered from 1 and brushes from 0: brush 0 has "Brush/Brush3/BrushButton1".
std::string BrushButtonPath(int v) { return "Brush/Brush3/BrushButton" + std::to_string(v + 1); }
}  // namespace

// With four cells to a row, brush 0 climbs the first column from 16 to 0, and brushes 1, 2 and 3
// fill rows 0, 2 and 4 from right to left. Brush 0 shares cells 0, 8 and 16 with them, where the
// later stroke wins. Both answers need 1 and 3 before 0, and 2 last; 1 and 3 share no cell, so
// their order makes no difference.
UIPass20::UIPass20()
    : _brushIndexs{{{16, 12, 8, 4, 0}, {3, 2, 1, 0}, {11, 10, 9, 8}, {19, 18, 17, 16}}},
      _colors{{{241, 112, 125, 255}, {255, 228, 110, 255}, {197, 152, 215, 255}, {104, 195, 226, 255}}},
      _answer1("1302"),
      _answer2("3102") {}

void UIPass20::Awake() {
    UIPassBase::Awake();
    _pass = 20;
    _brushs.clear();
    _isPlay = false;
    _write.clear();
    InitUI();
}

bool UIPass20::InitUI() {
    engine::Lookup find(*this);
    engine::Node* cells = find.Node("Brush/Brush1");
    for (int v = 0; v < kBrushCount; ++v)
        if (engine::Node* n = find.Node(BrushButtonPath(v))) _brushButtons[v] = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/ReButton")) _reButton = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return false;  // a broken template leaves the level inert
    for (size_t k = 0; k < cells->ChildCount(); ++k)
        if (auto* image = cells->Child(k)->GetComponent<engine::Image>()) _brushs[static_cast<int32_t>(k)] = image->RefAs<engine::Image>();
    // Every stroke looks up cells 0 to 19: with one missing no brush is wired.
    for (int32_t k = 0; k < kCellCount; ++k) {
        if (!_brushs.count(k)) {
            engine::Log::Error("template", GetNode()->Path() + ": \"Brush/Brush1\" has no image at cell " + std::to_string(k));
            return false;
        }
    }
    for (int v = 0; v < kBrushCount; ++v)
        BindClick(this, BrushButtonPath(v), [v](UIPass20& self) { self.OnClickBrush(v); });
    BindClick(this, "Events/Buttons/ReButton", &UIPass20::OnClickRe);
    return true;
}

void UIPass20::OnClickBrush(int v) {
    if (_isPlay || v < 0 || v >= kBrushCount) return;  // a stroke is running
    SoundEventDefine::PlayClick::SendEventMessage();
    _isPlay = true;
    // A used brush stays hidden until the retry, so its button cannot enter the same index twice
    // in one attempt.
    if (_brushButtons[v]) _brushButtons[v]->SetActive(false);
    StartCoroutine(IE_Brush(v));
}

engine::Routine UIPass20::IE_Brush(int v) {
    const Color32 c = _colors[v];
    const engine::Color color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    for (size_t i = 0; i < _brushIndexs[v].size(); ++i) {
        const auto cell = _brushs.find(_brushIndexs[v][i]);
        if (cell != _brushs.end())
            if (engine::Image* image = cell->second.Get()) image->SetColor(color);
        co_await engine::WaitForSeconds{0.02f};
    }
    // Clicks on 1, 3, 0 and 2 build "1", "13", "130" and "1302"; the last equals the first answer.
    _write += std::to_string(v);
    if (_write == _answer1 || _write == _answer2) {
        if (_exit) _exit->SetActive(true);
    } else if (_write.size() == 4) {
        if (_reButton) _reButton->SetActive(true);
    }
    // Cleared only after judging, so no new stroke can start before this one is recorded.
    _isPlay = false;
}

void UIPass20::OnClickRe() {
    SoundEventDefine::PlayClick::SendEventMessage();
    for (auto& [index, cell] : _brushs)
        if (engine::Image* image = cell.Get()) image->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    for (auto& button : _brushButtons)
        if (button) button->SetActive(true);
    _write.clear();
    if (_reButton) _reButton->SetActive(false);
}
