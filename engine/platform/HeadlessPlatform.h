#pragma once
#include "engine/platform/Platform.h"

namespace engine {

// Draws into an offscreen surface with SDL's software renderer; needs no display (video may
// be the dummy driver or not started at all). Frames are drawn only when a screenshot is asked
// for, unless every frame is wanted (benchmarks).
class HeadlessPlatform : public Platform {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1584;

    explicit HeadlessPlatform(int width = kDefaultWidth, int height = kDefaultHeight);
    ~HeadlessPlatform() override;

    void Present() override;
    bool Screenshot(const std::string& path) override;
    void SetWindowSize(int width, int height) override;

    void SetDrawEveryFrame(bool on) { _drawEveryFrame = on; }
    // Draws the current tree now; the surface then holds it.
    void Render();
    // The pixels of the last drawing.
    SDL_Surface* Surface() const { return _surface; }

protected:
    void DrawStep() override;

private:
    void Create(int width, int height);
    void Destroy();

    SDL_Surface* _surface = nullptr;
    void* _pixels = nullptr;  // the surface's, ours to free
    bool _drawEveryFrame = false;
};

}  // namespace engine
