/*
 * Creates the game flow and level messages and puts them on the engine's event bus. Each static
 * sender goes through one of two templates: one sends a message that carries nothing, the other
 * fills the Data member first. Payloads pass through a normalising step on the way, because
 * receivers read them with std::any_cast, which matches exact types only. A new message object is
 * made for every send, so no state is kept here between calls.
 */
#include "EventDefine/HomeEventDefine.h"

#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace {

// Receivers read text as std::string and nodes as engine::NodeRef; a literal or a raw node
// pointer handed in by mistake is turned into those so the payload still reads, and cannot dangle.
std::any Normalized(std::any data) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so other
    // payloads fall through to the next test. The literal "daan" arrives as const char* and leaves
    // as std::string "daan"; a null pointer becomes an empty string.
    if (auto text = std::any_cast<const char*>(&data)) return std::string(*text ? *text : "");
    // Only a payload stored as exactly engine::Node* matches; a null one turns into a default
    // NodeRef.
    if (auto node = std::any_cast<engine::Node*>(&data)) return *node ? (*node)->Ref() : engine::NodeRef();
    return data;
}

template <class M>
void SendEmpty() {
    engine::EventBus::Send(std::make_shared<M>());
}

// M needs a default constructor and a std::any member called Data.
template <class M>
void SendData(std::any data) {
    auto message = std::make_shared<M>();
    message->Data = Normalized(std::move(data));
    engine::EventBus::Send(message);
}

}  // namespace

void HomeEventDefine::LoadSelect::SendEventMessage() { SendEmpty<LoadSelect>(); }
void HomeEventDefine::StartPass::SendEventMessage() { SendEmpty<StartPass>(); }
void HomeEventDefine::CloseHome::SendEventMessage() { SendEmpty<CloseHome>(); }
void HomeEventDefine::OpenHome::SendEventMessage() { SendEmpty<OpenHome>(); }
void HomeEventDefine::BackPass::SendEventMessage() { SendEmpty<BackPass>(); }
// A std::shared_ptr payload matches neither test in Normalized and passes unchanged, so receivers
// share the sender's record.
void HomeEventDefine::ClearanceUI::SendEventMessage(std::any data) { SendData<ClearanceUI>(std::move(data)); }
void HomeEventDefine::RefreshPassUI::SendEventMessage(std::any data) { SendData<RefreshPassUI>(std::move(data)); }
void HomeEventDefine::UnloadPass::SendEventMessage() { SendEmpty<UnloadPass>(); }
void HomeEventDefine::LoadPass::SendEventMessage(std::any data) { SendData<LoadPass>(std::move(data)); }
void HomeEventDefine::SelectPass::SendEventMessage(std::any data) { SendData<SelectPass>(std::move(data)); }
void HomeEventDefine::Pass3_Success::SendEventMessage() { SendEmpty<Pass3_Success>(); }
void HomeEventDefine::Pass4_MagnifierEnter::SendEventMessage() { SendEmpty<Pass4_MagnifierEnter>(); }
void HomeEventDefine::Pass4_MagnifierExit::SendEventMessage() { SendEmpty<Pass4_MagnifierExit>(); }
void HomeEventDefine::Pass7_TubeRotation::SendEventMessage(std::any data) { SendData<Pass7_TubeRotation>(std::move(data)); }
void HomeEventDefine::Pass9_GetCurrLigature::SendEventMessage(std::any data) { SendData<Pass9_GetCurrLigature>(std::move(data)); }
void HomeEventDefine::Pass9_Light::SendEventMessage(std::any data) { SendData<Pass9_Light>(std::move(data)); }
void HomeEventDefine::Pass11_ButterflyColor::SendEventMessage(std::any data) { SendData<Pass11_ButterflyColor>(std::move(data)); }
void HomeEventDefine::Pass12_Win::SendEventMessage() { SendEmpty<Pass12_Win>(); }
void HomeEventDefine::Pass14_Expression::SendEventMessage() { SendEmpty<Pass14_Expression>(); }
void HomeEventDefine::Pass15_Lamp::SendEventMessage() { SendEmpty<Pass15_Lamp>(); }
void HomeEventDefine::Pass15_Fish::SendEventMessage(std::any data) { SendData<Pass15_Fish>(std::move(data)); }
void HomeEventDefine::Pass17_Stab::SendEventMessage() { SendEmpty<Pass17_Stab>(); }
void HomeEventDefine::Pass19_Maze::SendEventMessage() { SendEmpty<Pass19_Maze>(); }
void HomeEventDefine::LoadRewardAd::SendEventMessage() { SendEmpty<LoadRewardAd>(); }
// Example::OnHandleEventMessage casts this payload to std::string, so a literal works only because
// SendData converts it.
void HomeEventDefine::ShowRewardAd::SendEventMessage(std::any data) { SendData<ShowRewardAd>(std::move(data)); }
void HomeEventDefine::RewardCallBack::SendEventMessage() { SendEmpty<RewardCallBack>(); }
