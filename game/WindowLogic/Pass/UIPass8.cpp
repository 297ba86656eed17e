/*
 * Builds a grid of buttons with random marks and lets each click toggle one cell. The text on a
 * cell and its entry in _write change together, and CheckSolved compares _write with the target
 * set in the constructor. LoadBlock must run before clicks can count, since it sizes _write and
 * fills _blocks.
 */
#include "WindowLogic/Pass/UIPass8.h"

#include "engine/assets/AssetManager.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"

namespace {
// One constant serves the target, the random fill and the toggle, so cells can be compared as
// plain strings.
const std::string kMark = "\u00D7";
}  // namespace

UIPass8::UIPass8() {
    // The target, five cells a line; its runs are the clues printed beside the grid.
    const char* rows[] = {"x.xxx", "xxxxx", "x....", ".x.x.", "x.xxx"};
    // The division picks the line and the remainder the column: cell 11 is rows[2][1], a dot, so
    // its target is an empty string.
    for (size_t k = 0; k < kCellCount; ++k) _answer[k] = rows[k / 5][k % 5] == 'x' ? kMark : std::string();
}

void UIPass8::Awake() {
    UIPassBase::Awake();
    _pass = 8;
    _blocks.clear();
    engine::Lookup find(*this);
    if (engine::Node* n = find.Node("Block/Block")) _container = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/Image")) _image = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    LoadBlock();
}

void UIPass8::LoadBlock() {
    engine::Node* parent = _container.Get();
    if (!parent) return;
    auto handle = engine::AssetManager::LoadAssetSync("Pass8_Button");
    // Sized before the loop because the cells are stored by index.
    _write.assign(_answer.size(), std::string());
    auto self = RefAs<UIPass8>();
    for (int32_t k = 0; k < static_cast<int32_t>(kCellCount); ++k) {
        const std::string v = engine::Random::Range(0, 2) == 0 ? kMark : std::string();
        engine::Node* cell = handle->IsValid() ? handle->InstantiateSync(parent) : nullptr;
        engine::Node* textNode = cell ? cell->Find("Text") : nullptr;
        engine::Text* text = textNode ? textNode->GetComponent<engine::Text>() : nullptr;
        engine::Button* button = cell ? cell->GetComponent<engine::Button>() : nullptr;
        // An invalid handle, a missing "Text" node and a missing component all end as a null
        // pointer here.
        if (!text || !button) {
            // A broken cell template: the grid cannot be played, so nothing is wired.
            engine::Log::Error("UIPass8", "\"Pass8_Button\" needs a Button on its root and a Text on \"Text\"");
            handle->Release();
            return;
        }
        _blocks[k] = text->RefAs<engine::Text>();
        text->SetText(v);
        _write[static_cast<size_t>(k)] = v;
        button->AddClickListener([self, k] {
            if (UIPass8* level = self.Get()) level->OnClickBlock(k);
        });
    }
    handle->Release();
    // The random fill may already equal the target; without this check the player's first tap
    // would break the match unnoticed.
    CheckSolved();
}

void UIPass8::OnClickBlock(int32_t index) {
    auto it = _blocks.find(index);
    // Looking up with find keeps an unknown index from adding an empty entry to the map.
    if (it == _blocks.end()) return;
    engine::Text* text = it->second.Get();
    if (!text) return;
    text->SetText(text->GetText().empty() ? kMark : std::string());
    _write[static_cast<size_t>(index)] = text->GetText();
    CheckSolved();
}

void UIPass8::CheckSolved() {
    // _write is empty until LoadBlock has sized it, and the loop below would then read past its
    // end.
    if (_write.size() != _answer.size()) return;
    for (size_t k = 0; k < _answer.size(); ++k)
        if (_write[k] != _answer[k]) return;
    if (_image) _image->SetActive(true);
    if (_exit) _exit->SetActive(true);
}
