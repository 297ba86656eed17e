// Scenario reader: any bytes as a scenario script, run against a stand-in for the game that has
// no nodes, so every command is parsed and dispatched without a game behind it.
#include <ostream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ScenarioRunner.h"

namespace {

// Scripts may ask for years of frames; an input that does is cut short, not a finding.
struct OutOfFrames {};

class StandInHost : public ScenarioHost {
public:
    void StepFrame() override {
        if (++_frames > 20000) throw OutOfFrames{};
        _time += 1.0 / 60.0;
    }
    double GameTime() const override { return _time; }
    int WindowWidth() const override { return 720; }
    int WindowHeight() const override { return 1584; }
    void PointerDown(float, float) override {}
    void PointerMove(float, float) override {}
    void PointerUp() override {}
    bool KeyDown(const std::string& name) override { return name.size() == 1; }
    bool Screenshot(const std::string&, std::string& error) override {
        error = "no screen here";
        return false;
    }
    int StoredInt(const std::string&) const override { return 0; }
    std::vector<engine::Node*> TopLevelNodes() const override { return {}; }
    Rect ScreenRect(engine::Node*) const override { return {}; }
    void DescribeWidgets(engine::Node*, nlohmann::json&) const override {}
    bool HasButton(engine::Node*, bool&) const override { return false; }
    bool HasText(engine::Node*, std::string&) const override { return false; }

private:
    int _frames = 0;
    double _time = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StandInHost host;
    std::ostringstream out, err;
    ScenarioRunner runner(host, out, err);
    try {
        const int code = runner.Run(std::string(reinterpret_cast<const char*>(data), size));
        fuzz::Require(code >= 0 && code <= 2);
    } catch (const OutOfFrames&) {
    }
    return 0;
}
