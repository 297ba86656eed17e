// The yardstick for start-up: a bare SDL2 program that makes an offscreen renderer and draws
// one frame, as the headless game does. Usage: bare_sdl [WxH]   (default 720x1584)
#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    int w = 720, h = 1584;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
    if (SDL_Init(0) != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 250, 240, 220, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // The moment the benchmark times, as the game's --mark-home does.
    std::puts("drawn");
    std::fflush(stdout);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
