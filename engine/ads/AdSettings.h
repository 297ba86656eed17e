#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Everything the rewarded-video service is configured with: the identifiers a phone SDK needs and
// the desktop stand-in's own knobs. The defaults are those of the shipped "ads.json".
struct AdSettings {
    // Identifiers handed to the SDK.
    std::string appId = "5421630";
    std::string appName = "BrainPass";
    std::string rewardSlot = "982714065";
    std::string userId = "brainpass-player";
    std::string rewardName = "hint";
    std::string extra = "brainpass";
    bool useMediation = true;
    // Mediation options of a rewarded-ad request.
    std::map<std::string, std::string> mediationExtras{{"source", "desktop"}, {"placement", "prompt"}};
    std::string scenarioId = "prompt_panel";
    bool bidNotify = true;
    bool surfaceView = false;
    // Opaque mediation configuration text; handed to the SDK as it is, never logged.
    std::string mediationConfig;

    // The service's own knobs. Delays and lengths are seconds of game time.
    float initDelay = 0.5f;
    float loadDelay = 1.0f;
    // Share of loads that get an ad, 0..1.
    float fillRate = 1.0f;
    float videoLength = 5.0f;
    int noFillCode = 20001;
    std::string noFillMessage = "no ad to show";
    // Non-zero: every load fails with this code instead.
    int loadErrorCode = 0;
    std::string loadErrorMessage = "ad request failed";
    // Non-zero: a shown video fails with this code after videoErrorAt seconds.
    int videoErrorCode = 0;
    std::string videoErrorMessage = "video playback failed";
    float videoErrorAt = 1.0f;
    // Non-zero: initialisation reports failure with this code.
    int initErrorCode = 0;

    // Texts of the video layer ("{0}" is the seconds left).
    std::string videoTitle = "脑洞大闯关";
    std::string countdownText = "{0} 秒后获得奖励";
    std::string rewardedText = "奖励已获得，点 × 关闭";
    std::string videoFont = "Fonts/BuiltinFont.otf";
    std::string videoSprite = "Sprites/logo_bulb.svg";
};

// Reads the settings from these files in order, each key of a later file overriding an earlier
// one. A missing file is skipped. A file that cannot be read or parsed, or that is not an object,
// costs one error line and is skipped whole; a key of the wrong type or out of range costs one
// line and keeps its value.
AdSettings LoadAdSettings(const std::vector<std::filesystem::path>& files);
// Applies one settings text over `settings`; `file` names it in error lines. False when the text
// was refused whole.
bool ApplyAdSettings(AdSettings& settings, const std::string& text, const std::string& file);

}  // namespace engine
