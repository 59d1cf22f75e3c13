// Draws the sample promo feed: 31 PNG pictures and the feed that names them, for
// scripts/promo-demo and the promo scenario tests. Run through tools/make-promo-sample.
//
// Shapes are SVG rasterised by SDL_image; words are set in Andika with SDL_ttf.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Used by stroke(). The bars, the icon tile and several symbols write the same colour out, so a
// new outline colour has to be changed there too.
const char* kOutline = "#3A2E4D";
// Set by main() before the first picture with words is drawn; words() looks for both font files in
// it.
std::string gFontDir;

// Wraps the shapes in a document whose view box equals its pixel size, so one unit is one pixel. A
// failure ends the program, so callers need not test for null. The surface belongs to the caller,
// who normally hands it to save().
SDL_Surface* svg(const std::string& body, int w, int h) {
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                             "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) +
                             " " + std::to_string(h) + "\">" + body + "</svg>";
    // Reads `text` in place without copying, so the string has to live until the picture is
    // loaded.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
    // The loader leaves the stream open, so it is closed here, before the result is tested, on
    // both paths.
    SDL_RWclose(rw);
    if (!raw) {
        std::fprintf(stderr, "svg: %s\n", IMG_GetError());
        std::exit(1);
    }
    // One fixed pixel format for all pictures, whatever the loader returned, so words are blended
    // onto a surface with alpha.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return s;
}

// Words centred at (cx, cy), with a soft dark copy under them.
void words(SDL_Surface* on, const std::string& text, int px, float cx, float cy, SDL_Color ink,
           bool bold = true, bool shadow = true) {
    TTF_Font* font =
        TTF_OpenFont((gFontDir + (bold ? "/Andika-Bold.ttf" : "/Andika-Regular.ttf")).c_str(), px);
    if (!font) {
        std::fprintf(stderr, "font: %s\n", TTF_GetError());
        std::exit(1);
    }
    // Renders the text once per call in the given colour and blits it so that its middle falls on
    // (cx, cy), moved by (dx, dy). Text 100 pixels wide at cx = 256 starts at x = 206.
    auto put = [&](SDL_Color c, int dx, int dy) {
        SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), c);
        SDL_Rect at{static_cast<int>(cx - t->w / 2.0f) + dx, static_cast<int>(cy - t->h / 2.0f) + dy, t->w,
                    t->h};
        SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(t, nullptr, on, &at);
        SDL_FreeSurface(t);
    };
    // The shadow goes first so that the ink covers it. Its drop grows with the size: 58 gives 58 /
    // 16 + 1 = 4 pixels, and 46 gives 3.
    if (shadow) put({42, 32, 64, 90}, 0, px / 16 + 1);
    put(ink, 0, 0);
    TTF_CloseFont(font);
}

// Takes over the surface and frees it once written, so the caller must not use it afterwards.
void save(SDL_Surface* s, const fs::path& file) {
    if (IMG_SavePNG(s, file.c_str()) != 0) {
        std::fprintf(stderr, "save %s: %s\n", file.c_str(), IMG_GetError());
        std::exit(1);
    }
    SDL_FreeSurface(s);
}

std::string gradient(const std::string& id, const std::string& top, const std::string& bottom) {
    // Runs straight down from `top` to `bottom`. The element has to stand inside <defs>, and a
    // shape uses it by filling with url(#id).
    return "<linearGradient id=\"" + id +
           "\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"" + top +
           "\"/><stop offset=\"1\" stop-color=\"" + bottom + "\"/></linearGradient>";
}

// One advertised app. The name goes into the feed as the picture's name, the id ends the store
// link, and the two colours shade the icon's tile.
struct App {
    const char* name;
    const char* id;
    const char* top;
    const char* bottom;
    std::string symbol;  // drawn over the icon's tile, in a 256 box
};

// White symbols with the house outline, in a 256 × 256 box.
std::string stroke(const std::string& shape, int width = 8) {
    // Fill and outline sit on the group and are inherited, so a shape that names its own fill,
    // such as a yellow star, overrides the white and keeps the outline.
    return "<g fill=\"#FFFFFF\" stroke=\"" + std::string(kOutline) + "\" stroke-width=\"" +
           std::to_string(width) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">" + shape + "</g>";
}

// A raised rounded bar: a soft shadow below a gradient face with an outline, any extra shapes,
// then its words in white.
struct Bar {
    // Names the gradient within this picture only. Each bar is an SVG document of its own, so two
    // bars could share an id.
    const char* id;
    const char* top;
    const char* bottom;
    int width, height;  // the picture
    // Smaller than the picture, to leave room for the outline and the shadow. The header's face
    // starts at x = 4 and is 1180 wide, so with half of its 5-pixel stroke it ends at 1186.5 of
    // 1188.
    int barWidth, barHeight, radius;
    // The shadow has the same size as the face, so only the difference between these two shows
    // below it: 8 - 3 = 5 pixels for the header.
    int faceY, shadowY;
};

SDL_Surface* raisedBar(const Bar& b, const std::string& extra, const std::string& text, int px, float cx,
                       float cy) {
    // Gives an unfinished tag, ending in a space, so that the shadow and the face share their
    // geometry and each adds its own fill and the closing "/>".
    const auto rect = [&](int y) {
        return "<rect x=\"4\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(b.barWidth) +
               "\" height=\"" + std::to_string(b.barHeight) + "\" rx=\"" + std::to_string(b.radius) + "\" ";
    };
    // SVG paints in document order: the shadow, the face over it, then the extra shapes. The words
    // follow on the finished surface and so lie on top of them all.
    SDL_Surface* s = svg("<defs>" + gradient(b.id, b.top, b.bottom) + "</defs>" + rect(b.shadowY) +
                             "fill=\"#2A2040\" fill-opacity=\"0.25\"/>" + rect(b.faceY) + "fill=\"url(#" +
                             b.id + ")\" stroke=\"#3A2E4D\" stroke-width=\"5\"/>" + extra,
                         b.width, b.height);
    words(s, text, px, cx, cy, {255, 255, 255, 255});
    return s;
}

// The order matters to main(): entry 0 is the featured app and entries 1 to 12 fill the tiles in
// turn. Both the icons and the store links pick by position, so the list needs at least thirteen
// entries, and moving one moves its icon and link together.
std::vector<App> apps() {
    // Five outer tips and five inner corners in turn, mirrored about x = 128, the middle of the
    // box.
    const std::string star =
        "M128,46 L150,104 L212,106 L163,144 L181,204 L128,169 L75,204 L93,144 L44,106 L106,104 Z";
    // Details such as eyes come after the stroke() group, so they lie over the body and get no
    // outline. The rainbow does without stroke(), because its arcs must stay unfilled; its
    // coloured bands are painted over a wide dark arc.
    return {
        {"Bedtime Stars", "bedtimestars", "#5B4BD6", "#2A2478",
         stroke("<path d=\"" + star + "\" fill=\"#FFD84D\"/>") +
             "<circle cx=\"196\" cy=\"58\" r=\"10\" fill=\"#FFFFFF\"/><circle cx=\"58\" cy=\"200\" r=\"7\" "
             "fill=\"#FFFFFF\"/>"},
        {"Counting Cats", "countingcats", "#FFA24C", "#F0702A",
         stroke("<path d=\"M62,120 L70,48 L112,86 L144,86 L186,48 L194,120 Q200,206 128,206 Q56,206 62,120 "
                "Z\"/>") +
             "<circle cx=\"102\" cy=\"134\" r=\"11\" fill=\"#3A2E4D\"/><circle cx=\"154\" cy=\"134\" "
             "r=\"11\" fill=\"#3A2E4D\"/>"
             "<path d=\"M118,160 L138,160 L128,172 Z\" fill=\"#FF7DB8\"/>"},
        {"Shape Garden", "shapegarden", "#5ED36A", "#2E9E45",
         stroke("<circle cx=\"128\" cy=\"74\" r=\"34\"/><circle cx=\"182\" cy=\"114\" r=\"34\"/><circle "
                "cx=\"160\" "
                "cy=\"176\" r=\"34\"/><circle cx=\"96\" cy=\"176\" r=\"34\"/><circle cx=\"74\" cy=\"114\" "
                "r=\"34\"/>") +
             stroke("<circle cx=\"128\" cy=\"128\" r=\"30\" fill=\"#FFD84D\"/>")},
        {"Alphabet Train", "alphabettrain", "#FF6B5B", "#D8413A",
         stroke("<rect x=\"40\" y=\"96\" width=\"120\" height=\"76\" rx=\"14\"/><rect x=\"160\" y=\"66\" "
                "width=\"60\" "
                "height=\"106\" rx=\"12\"/><circle cx=\"78\" cy=\"188\" r=\"22\" fill=\"#FFD84D\"/><circle "
                "cx=\"136\" "
                "cy=\"188\" r=\"22\" fill=\"#FFD84D\"/><circle cx=\"192\" cy=\"188\" r=\"22\" "
                "fill=\"#FFD84D\"/>")},
        {"Color Splash", "colorsplash", "#B46BFF", "#7B3BD9",
         stroke("<path d=\"M128,40 Q196,120 196,158 A68,68 0 0 1 60,158 Q60,120 128,40 Z\"/>") +
             "<ellipse cx=\"104\" cy=\"150\" rx=\"12\" ry=\"20\" fill=\"#2FB8FF\"/>"},
        {"Puzzle Pond", "puzzlepond", "#3CCFC0", "#1E9A95",
         stroke("<path d=\"M56,92 L104,92 Q96,52 128,52 Q160,52 152,92 L200,92 L200,140 Q240,132 240,164 "
                "Q240,196 200,"
                "188 L200,212 L56,212 Z\"/>")},
        {"Music Meadow", "musicmeadow", "#FF84C6", "#E2529D",
         stroke("<ellipse cx=\"96\" cy=\"184\" rx=\"34\" ry=\"26\"/><path d=\"M124,184 L124,56 Q176,64 "
                "196,104 Q160,92 "
                "124,92\"/>")},
        {"Tiny Farm", "tinyfarm", "#FFC93C", "#E89A1C",
         stroke("<path d=\"M48,124 L128,56 L208,124 L208,208 L48,208 Z\" fill=\"#FF6B5B\"/>") +
             stroke("<rect x=\"104\" y=\"146\" width=\"48\" height=\"62\" rx=\"6\"/>", 7)},
        {"Space Sums", "spacesums", "#3F5BD9", "#1C2C80",
         stroke("<path d=\"M128,36 Q178,84 170,170 L86,170 Q78,84 128,36 Z\"/><path d=\"M86,138 L56,190 "
                "L90,178 Z\" "
                "fill=\"#FF6B5B\"/><path d=\"M170,138 L200,190 L166,178 Z\" fill=\"#FF6B5B\"/>") +
             stroke("<circle cx=\"128\" cy=\"108\" r=\"20\" fill=\"#7FD6FF\"/>", 7) +
             "<path d=\"M108,178 L128,222 L148,178 Z\" fill=\"#FFC93C\"/>"},
        {"Ocean Friends", "oceanfriends", "#2FA8FF", "#1666C9",
         stroke(
             "<path d=\"M40,128 Q100,60 172,128 Q100,196 40,128 Z\"/><path d=\"M170,128 L222,88 L222,168 Z\" "
             "fill=\"#FFD84D\"/>") +
             "<circle cx=\"78\" cy=\"120\" r=\"10\" fill=\"#3A2E4D\"/>"},
        {"Dino Dig", "dinodig", "#8CCB3F", "#5A9A22",
         stroke("<path d=\"M50,190 Q44,120 100,110 L112,64 Q124,40 150,48 Q176,56 170,88 L160,112 Q214,128 "
                "216,190 "
                "Z\"/>") +
             "<circle cx=\"146\" cy=\"70\" r=\"8\" fill=\"#3A2E4D\"/>"},
        {"Rainbow Paint", "rainbowpaint", "#7FD6FF", "#3AA3E8",
         "<g fill=\"none\" stroke-linecap=\"round\"><path d=\"M44,180 A84,84 0 0 1 212,180\" "
         "stroke=\"#3A2E4D\" "
         "stroke-width=\"62\"/><path d=\"M44,180 A84,84 0 0 1 212,180\" stroke=\"#FF5A5A\" "
         "stroke-width=\"16\"/>"
         "<path d=\"M62,180 A66,66 0 0 1 194,180\" stroke=\"#FFD84D\" stroke-width=\"16\"/><path d=\"M80,180 "
         "A48,48 0 "
         "0 1 176,180\" stroke=\"#5ED36A\" stroke-width=\"16\"/></g>"},
        {"Word Bees", "wordbees", "#FFD84D", "#F0A81C",
         stroke("<ellipse cx=\"96\" cy=\"88\" rx=\"36\" ry=\"26\" fill=\"#E8F6FF\"/><ellipse cx=\"160\" "
                "cy=\"88\" "
                "rx=\"36\" ry=\"26\" fill=\"#E8F6FF\"/>",
                7) +
             stroke("<ellipse cx=\"128\" cy=\"150\" rx=\"76\" ry=\"54\" fill=\"#FFC93C\"/>") +
             "<rect x=\"104\" y=\"100\" width=\"18\" height=\"100\" fill=\"#3A2E4D\"/><rect x=\"140\" "
             "y=\"100\" "
             "width=\"18\" height=\"100\" fill=\"#3A2E4D\"/>"},
    };
}

SDL_Surface* icon(const App& a, int size) {
    // The id "g" is what the tile's fill refers to below.
    std::string body = "<defs>" + gradient("g", a.top, a.bottom) + "</defs>";
    // The shadow is the tile's own shape 8 units lower. It ends at 16 + 236 = 252, still inside
    // the 256 box.
    body +=
        "<rect x=\"10\" y=\"16\" width=\"236\" height=\"236\" rx=\"56\" fill=\"#2A2040\" "
        "fill-opacity=\"0.22\"/>";
    body +=
        "<rect x=\"10\" y=\"8\" width=\"236\" height=\"236\" rx=\"56\" fill=\"url(#g)\" stroke=\"#3A2E4D\" "
        "stroke-width=\"6\"/>";
    // The highlight is drawn around the origin because transforms apply from right to left: it is
    // first tilted about its own centre, then moved to (92, 36).
    body +=
        "<ellipse cx=\"0\" cy=\"0\" rx=\"70\" ry=\"20\" fill=\"#FFFFFF\" fill-opacity=\"0.28\" "
        "transform=\"translate(92 36) rotate(-10)\"/>";
    // Added last, so the symbol lies over both the tile and the highlight.
    body += a.symbol;
    // The art is drawn for 256; larger icons scale it.
    const std::string scaled =
        "<g transform=\"scale(" + std::to_string(size / 256.0) + ")\">" + body + "</g>";
    // The factor is size / 256, so at 512 everything doubles and the 256 box exactly fills the
    // picture. Scaling happens before rasterising, so the large icon keeps sharp edges.
    return svg(scaled, size, size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-promo-sample OUT_DIR FONT_DIR\n");
        // Wrong usage ends with 2, while a failure in drawing or saving ends with 1.
        return 2;
    }
    const fs::path out = argv[1];
    gFontDir = argv[2];
    // No subsystem is asked for: surfaces live in memory, so the tool needs no display.
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    // Made before the first save, because writing a PNG does not create folders. It makes `out` as
    // well, where feed.json goes later; existing folders are no error.
    fs::create_directories(out / "images");
    const SDL_Color white{255, 255, 255, 255};
    const auto all = apps();

    // What the feed needs to know of a saved picture: its key, its name, and its path relative to
    // `out`, which also serves as the path below the server's address.
    struct Item {
        std::string key, name, file;
    };
    std::vector<Item> items;
    // Saves and frees the surface, then records it for the feed. Number 5 with role
    // "DownloadButton" becomes images/5-DownloadButton.png under the key image5DownloadButton.
    // Calls must come in rising order of k, starting at 1 and without gaps, since the feed takes
    // the number from the position in `items`.
    auto add = [&](int k, const std::string& role, const std::string& name, SDL_Surface* s) {
        const std::string file = "images/" + std::to_string(k) + "-" + role + ".png";
        save(s, out / file);
        items.push_back({"image" + std::to_string(k) + role, name, file});
    };

    // 1: the panel's backdrop, deep and calm so the icons stand out.
    add(1, "Background", "Background",
        svg("<defs>" + gradient("bg", "#40306E", "#1B4E6B") +
                "</defs><rect width=\"1920\" height=\"1080\" fill=\"url(#bg)\"/>"
                "<circle cx=\"260\" cy=\"160\" r=\"300\" fill=\"#FFFFFF\" fill-opacity=\"0.05\"/>"
                "<circle cx=\"1700\" cy=\"930\" r=\"380\" fill=\"#FFFFFF\" fill-opacity=\"0.05\"/>"
                "<circle cx=\"1560\" cy=\"120\" r=\"160\" fill=\"#FFFFFF\" fill-opacity=\"0.04\"/>"
                "<rect x=\"40\" y=\"40\" width=\"1840\" height=\"1000\" rx=\"60\" fill=\"none\" "
                "stroke=\"#FFFFFF\" "
                "stroke-opacity=\"0.12\" stroke-width=\"4\"/>",
            1920, 1080));
    // 2: the header ribbon.
    add(2, "Header", "Header",
        raisedBar({"h", "#FF9A6B", "#FF6B5B", 1188, 114, 1180, 101, 50, 3, 8}, "",
                  "More apps from Example Studio", 58, 594, 52));
    // 3: close.
    add(3, "CloseButton", "Close",
        svg("<circle cx=\"64\" cy=\"68\" r=\"58\" fill=\"#2A2040\" fill-opacity=\"0.25\"/><circle cx=\"64\" "
            "cy=\"62\" "
            "r=\"56\" fill=\"#FFFFFF\" stroke=\"#3A2E4D\" stroke-width=\"6\"/><path d=\"M42,40 L86,84 M86,40 "
            "L42,84\" "
            "stroke=\"#3A2E4D\" stroke-width=\"13\" stroke-linecap=\"round\"/>",
            128, 128));
    // 4: the featured app, large.
    add(4, "app1", all[0].name, icon(all[0], 512));
    // 5: its download button, with a download arrow before the word.
    add(5, "DownloadButton", "Download",
        raisedBar({"d", "#5FE07A", "#2FAE4E", 432, 130, 424, 116, 58, 4, 10},
                  "<path d=\"M82,36 L82,72 M64,58 L82,78 L100,58 M60,90 L104,90\" fill=\"none\" "
                  "stroke=\"#FFFFFF\" stroke-width=\"9\" stroke-linecap=\"round\" "
                  "stroke-linejoin=\"round\"/>",
                  "Download", 56, 256, 58));
    // 6 and 7: the band across the middle and its title.
    add(6, "MidBanner", "Banner",
        svg("<rect x=\"0\" y=\"8\" width=\"1920\" height=\"70\" fill=\"#FFFFFF\" "
            "fill-opacity=\"0.12\"/><rect x=\"0\" "
            "y=\"8\" width=\"1920\" height=\"3\" fill=\"#FFFFFF\" fill-opacity=\"0.3\"/><rect x=\"0\" "
            "y=\"75\" "
            "width=\"1920\" height=\"3\" fill=\"#FFFFFF\" fill-opacity=\"0.3\"/>",
            1920, 86));
    {
        // A fully transparent rectangle gives an empty canvas of the right size, so the title has
        // no background of its own.
        SDL_Surface* s =
            svg("<rect width=\"604\" height=\"65\" fill=\"#FFFFFF\" fill-opacity=\"0\"/>", 604, 65);
        // Centred on the canvas: 302 is half of 604, and 32 is half of 65 rounded down.
        words(s, "You might also like", 46, 302, 32, white);
        add(7, "MidTitle", "Title", s);
    }
    // 8 to 31: twelve tiles, each a card and an icon.
    const char* tints[] = {"#FFF4E8", "#EEF9EE", "#FFF0F0", "#F4EEFF", "#EAFBF8", "#FFF0F8",
                           "#FFF9E6", "#EEF2FF", "#EAF6FF", "#F2F9E8", "#EAF8FF", "#FFF8E4"};
    for (int t = 0; t < 12; ++t) {
        // Each tile takes two numbers, the card first and then its icon: t = 0 gives 8 and 9, t =
        // 11 gives 30 and 31.
        const int k = 8 + 2 * t;
        add(k, "GameBg", "Card" + std::to_string(t + 1),
            svg(std::string("<rect x=\"6\" y=\"12\" width=\"248\" height=\"210\" rx=\"30\" fill=\"#1A1030\" "
                            "fill-opacity=\"0.3\"/><rect x=\"6\" y=\"5\" width=\"248\" height=\"210\" "
                            "rx=\"30\" fill=\"") +
                    tints[t] + "\" stroke=\"#3A2E4D\" stroke-width=\"4\"/>",
                260, 227));
        // Roles go on from app2 because the featured picture is app1, while the list counts from
        // 0. The first tile is therefore app2 with all[1], and the last is app13 with all[12].
        add(k + 1, "app" + std::to_string(t + 2), all[static_cast<size_t>(t + 1)].name,
            icon(all[static_cast<size_t>(t + 1)], 256));
    }

    // The feed, with @BASE@ where the server's address goes.
    std::ofstream feed(out / "feed.json");
    // The JSON is written as plain text without escaping, so names, roles and ids must not contain
    // quotes or backslashes.
    feed << "{\n  \"lastNetworkUpdate\": \"1\",\n  \"tapalong\": {\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        feed << "    \"" << items[i].key << "\": \"" << items[i].name << "\",\n";
        feed << "    \"image" << k << "DownloadURL\": \"@BASE@/" << items[i].file << "\"";
        // Picks the pictures whose role is an app: 4 and the odd numbers from 9 to 31, thirteen in
        // all. Only these get a store link.
        const bool app = k == 4 || (k >= 9 && k % 2 == 1);
        if (app) {
            // Finds the same entry the icon was drawn from: 4 gives all[0], 9 gives all[1], and 31
            // gives all[(31 - 9) / 2 + 1], which is all[12].
            const App& a = all[k == 4 ? 0 : static_cast<size_t>((k - 9) / 2 + 1)];
            feed << ",\n    \"image" << k
                 << "LinkURLGplay\": \"https://play.google.com/store/apps/details?id=com.example." << a.id
                 << "\"";
        }
        // JSON allows no comma after the last member, so the final picture ends with a bare
        // newline. The comma also closes the optional link line, which is why it is written here
        // and not with the address.
        feed << (i + 1 < items.size() ? ",\n" : "\n");
    }
    feed << "  }\n}\n";
    // Shut down in the reverse order of starting. By now words() has closed each font it opened
    // and save() has freed each picture.
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    std::printf("wrote %zu pictures and feed.json to %s\n", items.size(), out.c_str());
    return 0;
}
