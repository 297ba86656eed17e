#include "PatchLogic/PatchOperation.h"

#include "EventDefine/UserEventDefine.h"
#include "PatchLogic/FsmInitializePackage.h"

namespace {
// The final step: reaching it completes the operation; it does nothing itself.
class FsmUpdaterDone : public StateMachine::State {};
}  // namespace

PatchOperation::PatchOperation(std::string packageName, std::string buildPipeline, engine::PlayMode playMode)
    : _packageName(std::move(packageName)), _buildPipeline(std::move(buildPipeline)), _playMode(playMode) {}

void PatchOperation::OnStart() {
    _machine.AddState<FsmInitializePackage>(kInitializePackage, *this);
    _machine.AddState<FsmUpdaterDone>(kUpdaterDone);
    _group.AddListener<UserEventDefine::UserTryInitialize>(this, &PatchOperation::OnHandleEventMessage);
    _machine.ChangeState(kInitializePackage);
}

void PatchOperation::OnUpdate() {
    _machine.Update();
    if (_machine.CurrentName() == kUpdaterDone) {
        _group.RemoveAllListener();
        Finish();
    }
}

void PatchOperation::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<UserEventDefine::UserTryInitialize>(message)) _machine.ChangeState(kInitializePackage);
}
