// The step machine of the update flow: steps entered, updated and left in order; bad names refused.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PatchLogic/StateMachine.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// The shape of the update flow: steps entered, updated and left, ending in a step that does nothing.
class FlowOperation : public engine::AsyncOperation {
public:
    std::vector<std::string> trace;
    int checks = 0;

    // Writes each call into the operation's trace before acting on it, so the trace gives the true
    // order of events. A step with an empty next name would stay current until something else
    // changes it.
    class Step : public StateMachine::State {
    public:
        Step(FlowOperation& op, std::string name, std::string next) : _op(op), _name(std::move(name)), _next(std::move(next)) {}
        void OnEnter() override { _op.trace.push_back("enter " + _name); }
        void OnUpdate() override {
            _op.trace.push_back("update " + _name);
            // Leaving happens inside this call: the old step's exit and the new step's enter are
            // traced before it returns, which puts "update Initialize" ahead of "exit Initialize"
            // and "enter Manifest".
            if (!_next.empty()) Machine().ChangeState(_next);
        }
        void OnExit() override { _op.trace.push_back("exit " + _name); }

    private:
        FlowOperation& _op;
        std::string _name, _next;
    };

protected:
    void OnStart() override {
        _machine.AddState<Step>("Initialize", *this, "Initialize", "Manifest");
        _machine.AddState<Step>("Manifest", *this, "Manifest", "Done");
        // A plain State writes no trace, so the expected list ends with "exit Manifest" and has no
        // "enter Done".
        _machine.AddState<StateMachine::State>("Done");
        _machine.ChangeState("Initialize");
    }
    void OnUpdate() override {
        _machine.Update();
        // Checked after the machine's update, so the operation finishes in the same update in
        // which Manifest hands over to Done.
        if (_machine.CurrentName() == "Done") Finish();
    }

private:
    StateMachine _machine;
};

TEST(UpdateFlowSteps, StepsOfAFlowRunInOrder) {
    engine::Engine world;
    auto op = std::make_shared<FlowOperation>();
    engine::OperationSystem::StartOperation(op);
    EXPECT_EQ(op->trace, (std::vector<std::string>{"enter Initialize"}));
    // The frame limit turns a flow that never finishes into a failed status check instead of an
    // endless loop.
    for (int i = 0; i < 20 && !op->IsDone(); ++i) world.Step(1.0f / 60.0f);
    EXPECT_EQ(op->Status(), engine::OperationStatus::Succeed);
    EXPECT_EQ(op->trace, (std::vector<std::string>{"enter Initialize", "update Initialize", "exit Initialize", "enter Manifest",
                                                    "update Manifest", "exit Manifest"}));
}

TEST(UpdateFlowSteps, StateMachineRefusesUnknownAndDuplicateSteps) {
    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
        if (level == engine::Log::Level::Error) errors.emplace_back(line);
    });
    StateMachine m;
    EXPECT_NE(m.AddState<StateMachine::State>("A"), nullptr);
    EXPECT_EQ(m.AddState<StateMachine::State>("A"), nullptr);
    m.ChangeState("A");
    // A refused change leaves the current step as it was, so the name is still "A" afterwards.
    m.ChangeState("Nope");
    EXPECT_EQ(m.CurrentName(), "A");
    // The sink writes to a local vector by reference, so it has to go before that vector does.
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(errors, (std::vector<std::string>{"error [flow] step \"A\" is missing or already added", "error [flow] no step \"Nope\""}));
}

}  // namespace
