#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class Example;

// Keeps the player of the prompt panel informed about the rewarded video: while no ad is loaded
// the watch buttons say a video is loading; a request made then is remembered and the video opens
// by itself once an ad has loaded (for up to kWaitLimit seconds; a later tap replaces it); when
// none comes, or the service reports an error, the panel says so, until an ad is held again.
// When no ad can come at all (the service failed to start, or loads keep coming back empty) the
// buttons say so too, and a tap says it at once rather than waiting. Sits on the "Prompt"
// panel of "PassUI", next to the level window, and changes nothing that the window reveals.
class UIRewardPrompt : public engine::Component {
public:
    static constexpr float kWaitLimit = 10.0f;
    static constexpr const char* kLoadingLabel = "视频加载中…";
    static constexpr const char* kNoVideoLabel = "暂无视频";
    static constexpr const char* kWaitingNote = "视频加载中，加载好后自动播放";
    static constexpr const char* kNoVideoNote = "暂时没有可观看的视频，请稍后再试";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool Waiting() const { return _waiting; }

private:
    struct Watch {
        engine::ComponentRef<engine::Button> button;
        engine::ComponentRef<engine::Text> label;
        std::string idleLabel;
        std::string kind;
    };
    void OnClickWatch(const std::string& kind);
    static Example* Adapter();
    static bool AdHeld(Example* adapter);
    static bool NoAdCanCome(Example* adapter);
    void Refresh(Example* adapter);

    Watch _watches[2];
    engine::ComponentRef<engine::Text> _note;
    std::string _idleNote;
    engine::Color _idleNoteColor;
    bool _ready = false;
    bool _waiting = false;
    bool _watching = false;
    bool _failed = false;
    std::string _kind;
    double _since = 0.0;
    int _errorsAtRequest = 0;
};
