// The yardstick for tapalong_compare: the least an SDL2 program does to show a picture and a
// line of text, paced at 30 frames a second like the game.
//   bare_sdl [--headless] PICTURE.png FONT.ttf
// In a window it runs until closed, or for TAPALONG_QUIT_AFTER_FRAMES frames, and writes each
// frame's work time to TAPALONG_FRAME_TIMES as the game does. Headless it does the logic only, as
// the game's headless start does: it loads the picture and the font and ends without drawing (and
// writes the moment it was ready as its one frame).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game's format: frame, work, scene change, present (milliseconds), scene, end (seconds of the
// steady clock).
void writeFrames(const char* file, const std::vector<double>& workMs, const std::vector<double>& ends) {
    if (std::FILE* f = file ? std::fopen(file, "w") : nullptr) {
        for (size_t i = 0; i < workMs.size(); ++i)
            std::fprintf(f, "%zu %.3f 0 %.3f bare %.6f\n", i + 1, workMs[i], workMs[i], ends[i]);
        std::fclose(f);
    }
}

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

    const char* timesFile = SDL_getenv("TAPALONG_FRAME_TIMES");
    if (headless) {
        SDL_Surface* picture = IMG_Load(picturePath);
        TTF_Font* font = TTF_OpenFont(fontPath, 96);
        const bool ok = picture && font;
        if (!ok) std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        writeFrames(timesFile, {0.0}, {steadySeconds()});  // ready: its one "frame"
        if (font) TTF_CloseFont(font);
        SDL_FreeSurface(picture);
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
        return ok ? 0 : 1;
    }

    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (r) SDL_RenderSetLogicalSize(r, 1920, 1080);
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

    const char* limit = SDL_getenv("TAPALONG_QUIT_AFTER_FRAMES");
    const long quitAfter = limit ? std::atol(limit) : 0;
    std::vector<double> workMs, ends;
    bool running = true;
    for (long frame = 1; running; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) running = false;
        draw(r, picture, text);
        SDL_RenderPresent(r);
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (timesFile) {
            workMs.push_back(spent);
            ends.push_back(steadySeconds());
        }
        if (quitAfter > 0 && frame >= quitAfter) break;
        if (spent < 33) SDL_Delay(static_cast<Uint32>(33 - spent));
    }
    writeFrames(timesFile, workMs, ends);

    SDL_DestroyTexture(text);
    SDL_FreeSurface(line);
    TTF_CloseFont(font);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
