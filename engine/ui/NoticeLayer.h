#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {

// A short line shown over everything for a few seconds (a toast), then gone. It takes no
// pointer input: what is below stays playable while it shows. One at a time; showing another
// replaces the text and starts its time again.
class NoticeLayer : public Component {
public:
    static constexpr const char* kNodeName = "Notice";
    static constexpr int kSortingOrder = 2000;  // above the reward video
    static constexpr float kSeconds = 3.0f;

    static NoticeLayer* Show(const std::string& text, const std::string& font);
    // The one shown now, or null.
    static NoticeLayer* Current();

    const std::string& GetText() const;
    void Update() override;

private:
    float _left = kSeconds;
};

}  // namespace engine
