#pragma once
#include <cstdint>
#include <iosfwd>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ScenarioHost.h"

// Plays random pointer and key input against the running game, in window pixels, as a careless
// player would: it walks into every level through the home and select windows' buttons, then
// taps, drags, presses and types at random, wherever that leads. Any crash or sanitizer report
// is the fault it looks for; it also checks after every event that the stored progress stays
// 0..PassCount and that a window is shown.
class Monkey {
public:
    struct Report {
        long long events = 0;
        int tours = 0;
        std::set<int> levels;            // levels that were on screen
        std::set<std::string> windows;   // windows that were shown
        std::string failure;             // empty when every check held
    };

    Monkey(ScenarioHost& host, std::uint64_t seed);
    // Plays `events` input events; false (with report.failure set) when a check broke.
    bool Run(long long events, Report& report);

private:
    using Nodes = std::vector<engine::Node*>;
    void Frames(int n);
    void Tap(float x, float y);
    bool TapNode(engine::Node* node);
    void RandomEvent();
    void EnterLevel(int level);
    void GoHome();
    Nodes Shown() const;
    engine::Node* ShownNamed(const std::string& name) const;
    bool Check();
    float RandomX();
    float RandomY();

    ScenarioHost& _host;
    std::mt19937_64 _random;
    Report* _report = nullptr;
    long long _limit = 0;
    bool _pressed = false;
};

// Writes the report as one summary line.
std::ostream& operator<<(std::ostream& out, const Monkey::Report& report);
