/*
 * Keeps the window around the levels in step with the level being played. StartPass and
 * RefreshPassUI set the level number, title and prompt panel; ClearanceUI stores the level's data
 * and raises a panel, and the next-level click hands that same data on to load the following
 * level. Hint and answer take a round trip: a click notes the kind wanted and sends ShowRewardAd,
 * and RewardCallBack later reveals the text of that kind for the current level.
 */
#include "WindowLogic/Pass/UIPassWindow.h"

#include <algorithm>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"
#include "engine/ui/PictureWarmup.h"
#include "engine/ui/Text.h"

// Both tables are read at level number minus one, so their order is the level order and an entry
// added to one needs its partner in the other. Level 16, for instance, reads index 15: the hint to
// be quick and the answer to tap the puffed fish.
UIPassWindow::UIPassWindow()
    : _promptsTexts{"点击出口试试。",
                    "这个门，有没有可能会动呢。",
                    "拖动右侧两个图试试。",
                    "拖动放大镜，试着找一找。",
                    "牌子可以左右滑动。",
                    "棋子排列有规律。",
                    "点击旋转图片来拼图。",
                    "数字代表\u00D7\u00D7",
                    "将黑色圈圈点击拖动到旁边圈圈试试。",
                    "看中间牌移动位置。",
                    "蝴蝶是对称的。",
                    "拖动气球试试。",
                    "不是吧，不知道减法运算？",
                    "拖动表情试试。",
                    "将灯泡移动试试。",
                    "速度要快。",
                    "有一个刺球可以移动。",
                    "有些东西在迷惑你的眼睛。",
                    "最下方有出口。",
                    "颜色会被后刷的覆盖。"},
      _answerTexts{"点击出口即可。",
                   "拖动门，即可显示出口。",
                   "将右侧两个图完整的拼到左侧。",
                   "拖动放大镜到屏幕中间，能看到出口。",
                   "将牌子向左滑动，会出现出口。",
                   "点击右上方空格，会出现出口",
                   "将所有的图片，拼成一根水管。",
                   "根据数字观察\u00D7\u00D7的规律，补全\u00D7\u00D7。",
                   "将所有圈圈连成一条线。",
                   "中间牌是出口。",
                   "把对立面变为对称的图形。",
                   "将气球拖动到最上方。",
                   "9-4=5。",
                   "将每个表情都拖到出口处。",
                   "将灯泡口对准插座口。",
                   "点击鼓气的鱼。",
                   "将右下角刺球移动到气球上。",
                   "移动计算器下方白方块。",
                   "将黑球移动到下方。",
                   "依次点击黄蓝红紫。"} {}

namespace {
// Indexed by Part, so the order must follow the enum: PromptsText is 4 and finds its path at index
// 4.
const char* const kPartPaths[] = {"Win", "Clearance", "Prompt", "Prompt/Prompt/PromptsButton", "Prompt/Prompt/Texts/PromptsText",
                                  "Prompt/Prompt/AnswerButton", "Prompt/Prompt/Texts/AnswerText"};
}  // namespace

void UIPassWindow::Awake() {
    // Resolved once; a part missing from the template is logged here and then simply not shown,
    // so the rest of the window (back above all) still works.
    engine::Lookup find(*this);
    for (const Part part : {Win, Clearance, Prompt, PromptsButton, AnswerButton})
        if (engine::Node* n = find.Node(kPartPaths[part])) _parts[part] = n->Ref();
    // The two texts are needed twice: as nodes to show and hide, and as Text components to write
    // into. If the component is not found, both references stay empty.
    for (const Part part : {PromptsText, AnswerText}) {
        if (auto* t = find.Get<engine::Text>(kPartPaths[part])) {
            _parts[part] = t->GetNode()->Ref();
            (part == PromptsText ? _promptsText : _answerText) = t->RefAs<engine::Text>();
        }
    }
    if (auto* t = find.Get<engine::Text>("Texts/PassText")) _passText = t->RefAs<engine::Text>();
    BindClick<UIPassWindow>(this, "Events/Buttons/BackButton", &UIPassWindow::OnClickBack);
    BindClick<UIPassWindow>(this, "Clearance/Clearance/NextLevelButton", &UIPassWindow::OnClickNextLevel);
    BindClick<UIPassWindow>(this, "Win/Win/MainButton", &UIPassWindow::OnClickMain);
    BindClick<UIPassWindow>(this, "Events/Buttons/PromptButton", &UIPassWindow::OnClickPrompt);
    BindClick<UIPassWindow>(this, "Prompt/Prompt/CloseButton", &UIPassWindow::OnClickClosePrompt);
    BindClick<UIPassWindow>(this, "Prompt/Prompt/PromptsButton", &UIPassWindow::OnClickPrompts);
    BindClick<UIPassWindow>(this, "Prompt/Prompt/AnswerButton", &UIPassWindow::OnClickAnswer);
    // These registrations last until OnDestroy, not just while the window is active, because
    // OnClickBack only deactivates it and StartPass or RefreshPassUI has to bring it back.
    _group.AddListener<HomeEventDefine::StartPass>(this, &UIPassWindow::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::ClearanceUI>(this, &UIPassWindow::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::RefreshPassUI>(this, &UIPassWindow::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::RewardCallBack>(this, &UIPassWindow::OnHandleEventMessage);
}

void UIPassWindow::Show(Part part, bool shown) {
    if (engine::Node* n = _parts[part].Get()) n->SetActive(shown);
}

void UIPassWindow::SetText(const engine::ComponentRef<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

// Level 3 reads "第3关".
void UIPassWindow::SetTitle(int32_t pass) { SetText(_passText, "第" + std::to_string(pass) + "关"); }

void UIPassWindow::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::StartPass>(message)) {
        GetNode()->SetActive(true);
        SetTitle(1);
        _pass = 1;
        RefreshPromptUI();
    } else if (auto* clearance = dynamic_cast<const HomeEventDefine::ClearanceUI*>(message);
               clearance && engine::IsMessage<HomeEventDefine::ClearanceUI>(message)) {
        // Kept for OnClickNextLevel, which passes it on with LoadPass.
        _clearanceData = clearance->Data;
        SoundEventDefine::PlayWin::SendEventMessage();
        auto data = engine::DataAs<PassData>(clearance->Data);
        // Only the last level brings up the Win panel; a message without readable PassData falls
        // back to Clearance.
        Show(data && data->pass == PassCount ? Win : Clearance, true);
        // The panel comes up whole, a frame later while its pictures are read or made (reading
        // its card's two tinted copies in the frame that paints it made that frame the level's longest).
        engine::PictureWarmup::ShowWhole(1, false);
    } else if (auto* refresh = dynamic_cast<const HomeEventDefine::RefreshPassUI*>(message);
               refresh && engine::IsMessage<HomeEventDefine::RefreshPassUI>(message)) {
        GetNode()->SetActive(true);
        _clearanceData = refresh->Data;
        auto data = engine::DataAs<PassData>(refresh->Data);
        // Without readable data the window falls back to level 1.
        const int32_t pass = data ? data->pass : 1;
        SetTitle(pass);
        _pass = pass;
        RefreshPromptUI();
    } else if (engine::IsMessage<HomeEventDefine::RewardCallBack>(message)) {
        // The clamp keeps the index inside both tables: a _pass of 0 gives index 0, and one above
        // PassCount gives the last entry. The level is the one current when the reward arrives,
        // not when it was asked for.
        const size_t index = static_cast<size_t>(std::clamp(_pass, 1, PassCount) - 1);
        // The kind is matched against the exact strings the two click handlers store; with any
        // other value nothing is revealed. The button gives way to its text until RefreshPromptUI
        // swaps them back.
        if (_rewardType == "daan") {
            Show(AnswerButton, false);
            SetText(_answerText, _answerTexts[index]);
            Show(AnswerText, true);
        } else if (_rewardType == "tishi") {
            Show(PromptsButton, false);
            SetText(_promptsText, _promptsTexts[index]);
            Show(PromptsText, true);
        }
    }
}

// Undoes what a reward revealed, so a new level does not start with the previous level's hint or
// answer on show. Whether the prompt panel itself is open is left as it was.
void UIPassWindow::RefreshPromptUI() {
    Show(PromptsButton, true);
    Show(PromptsText, false);
    Show(AnswerButton, true);
    Show(AnswerText, false);
}

// Takes the level number from the stored data; without any, title and _pass stay as they are.
void UIPassWindow::RefreshUI() {
    auto data = engine::DataAs<PassData>(_clearanceData);
    if (!data) return;
    SetTitle(data->pass);
    _pass = data->pass;
}

void UIPassWindow::OnClickNextLevel() {
    SoundEventDefine::PlayClick::SendEventMessage();
    Show(Clearance, false);
    // The order matters: levels listen for UnloadPass, so sending it after LoadPass could remove
    // the new level too. RefreshUI comes after LoadPass because the stored data's pass is raised
    // in place; read earlier, it would still give the cleared level.
    HomeEventDefine::UnloadPass::SendEventMessage();
    HomeEventDefine::LoadPass::SendEventMessage(_clearanceData);
    RefreshUI();
    RefreshPromptUI();
}

void UIPassWindow::OnClickPrompt() {
    SoundEventDefine::PlayClick::SendEventMessage();
    Show(Prompt, true);
}

// Only hides the panel, so a text already revealed is there again when it is reopened on the same
// level.
void UIPassWindow::OnClickClosePrompt() {
    SoundEventDefine::PlayClick::SendEventMessage();
    Show(Prompt, false);
}

void UIPassWindow::OnClickPrompts() {
    SoundEventDefine::PlayClick::SendEventMessage();
    engine::Log::Debug("OnClickPrompts: tishi----1");
    // Stored before the request goes out, so a reward that comes back during the send already
    // finds its kind. It is not cleared afterwards: UIRewardPrompt may send the request again once
    // an ad has loaded, and counts on the kind still being held here.
    _rewardType = "tishi";
    HomeEventDefine::ShowRewardAd::SendEventMessage(std::string("tishi"));
    engine::Log::Debug("OnClickPrompts: tishi----2");
}

// The same round trip as OnClickPrompts, with "daan" as the kind; in the log its two marks are 3
// and 4.
void UIPassWindow::OnClickAnswer() {
    SoundEventDefine::PlayClick::SendEventMessage();
    engine::Log::Debug("OnClickPrompts: tishi----3");
    _rewardType = "daan";
    HomeEventDefine::ShowRewardAd::SendEventMessage(std::string("daan"));
    engine::Log::Debug("OnClickPrompts: tishi----4");
}

void UIPassWindow::OnClickMain() {
    SoundEventDefine::PlayClick::SendEventMessage();
    // Hidden separately, because OnClickBack deactivates only the window's own node and the panel
    // would still be up when the window next opens.
    Show(Win, false);
    OnClickBack();
}

// BackPass makes the running level remove itself, while the window is merely deactivated and keeps
// its state for the next StartPass or RefreshPassUI.
void UIPassWindow::OnClickBack() {
    SoundEventDefine::PlayClick::SendEventMessage();
    HomeEventDefine::OpenHome::SendEventMessage();
    HomeEventDefine::BackPass::SendEventMessage();
    GetNode()->SetActive(false);
}

// The listeners were registered with this object, so they have to go before it does.
void UIPassWindow::OnDestroy() { _group.RemoveAllListener(); }
