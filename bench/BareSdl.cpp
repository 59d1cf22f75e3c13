// The yardstick for tapalong_compare: the least an SDL2 program does to show a picture and a
// line of text, paced at 30 frames a second like the game.
//   bare_sdl [--headless] PICTURE.png FONT.ttf
// In a window it runs until closed, or for TAPALONG_QUIT_AFTER_FRAMES frames; headless it draws
// one frame offscreen and ends.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void draw(SDL_Renderer* r, SDL_Texture* picture, SDL_Texture* text) {
    SDL_SetRenderDrawColor(r, 150, 210, 245, 255);
    SDL_RenderClear(r);
    const SDL_Rect pictureAt{704, 200, 512, 512};
    SDL_RenderCopy(r, picture, nullptr, &pictureAt);
    int w = 0, h = 0;
    SDL_QueryTexture(text, nullptr, nullptr, &w, &h);
    const SDL_Rect textAt{(1920 - w) / 2, 800, w, h};
    SDL_RenderCopy(r, text, nullptr, &textAt);
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
    if (argc != (headless ? 4 : 3)) {
        std::fprintf(stderr, "usage: bare_sdl [--headless] PICTURE.png FONT.ttf\n");
        return 2;
    }
    const char* picturePath = argv[headless ? 2 : 1];
    const char* fontPath = argv[headless ? 3 : 2];
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
    IMG_Init(IMG_INIT_PNG);

    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;
    SDL_Renderer* r = nullptr;
    if (headless) {
        canvas = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
        r = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    } else {
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                  SDL_WINDOW_RESIZABLE);
        if (window) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (window && !r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r) SDL_RenderSetLogicalSize(r, 1920, 1080);
    }
    if (!r) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* picture = IMG_LoadTexture(r, picturePath);
    TTF_Font* font = TTF_OpenFont(fontPath, 96);
    SDL_Surface* line =
        font ? TTF_RenderUTF8_Blended(font, "Which color is red?", {40, 40, 40, 255}) : nullptr;
    SDL_Texture* text = line ? SDL_CreateTextureFromSurface(r, line) : nullptr;
    if (!picture || !text) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }

    if (headless) {
        draw(r, picture, text);
        SDL_RenderPresent(r);
    } else {
        const char* limit = SDL_getenv("TAPALONG_QUIT_AFTER_FRAMES");
        const long quitAfter = limit ? std::atol(limit) : 0;
        bool running = true;
        for (long frame = 1; running; ++frame) {
            const Uint64 start = SDL_GetTicks64();
            for (SDL_Event e; SDL_PollEvent(&e);)
                if (e.type == SDL_QUIT) running = false;
            draw(r, picture, text);
            SDL_RenderPresent(r);
            if (quitAfter > 0 && frame >= quitAfter) break;
            const Uint64 spent = SDL_GetTicks64() - start;
            if (spent < 33) SDL_Delay(static_cast<Uint32>(33 - spent));
        }
    }

    SDL_DestroyTexture(text);
    SDL_FreeSurface(line);
    TTF_CloseFont(font);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    if (canvas) SDL_FreeSurface(canvas);
    if (window) SDL_DestroyWindow(window);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
