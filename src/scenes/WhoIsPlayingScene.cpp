/*
 * Lays out one tappable picture per child and ties each tap to that child's index in the family
 * list. The component that receives the taps goes on a root object before the loop, since the
 * buttons bind to it. In the loop, the place and height found for a picture also decide where its
 * name pill hangs.
 */
#include "scenes/WhoIsPlayingScene.h"

#include <algorithm>
#include <string>

#include "app/family/Children.h"
#include "app/family/WhoIsPlaying.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "scenes/LevelScreen.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

constexpr SDL_Color kNameColor{58, 46, 77, 255};

// Where the child at `index` of `n` sits: one row of up to three, else two rows (the top one full).
Vec3 spot(size_t index, size_t n, float& height) {
    // Rounding up puts the odd child in the top row. With n = 5, perRow is 3, so index 4 falls in
    // row 1 at inRow 1; that row holds 2, and x is (1 - 0.5) * 4.6 = 2.3. n must be at least 1, or
    // the division is by zero.
    const size_t perRow = n <= 3 ? n : (n + 1) / 2;
    const size_t row = index / perRow, inRow = index % perRow;
    const size_t rowCount = row == 0 ? perRow : n - perRow;
    height = n <= 3 ? 4.0f : 3.0f;
    const float step = n <= 3 ? 5.4f : 4.6f;
    const float x = (static_cast<float>(inRow) - static_cast<float>(rowCount - 1) / 2.0f) * step;
    const float y = n <= 3 ? 0.4f : (row == 0 ? 2.45f : -1.95f);
    return {x, y, 0};
}

// On a white pill, so it reads over the hills and the sky alike.
void nameUnder(Scene& s, SceneObject& picture, const std::string& name, float height) {
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx). "Zoë" is four
    // bytes but three characters, so its pill is 1.0 + 0.3 * 3 = 1.9 wide; from 12 characters on,
    // the cap of 4.4 holds.
    const auto characters = static_cast<float>(std::count_if(
        name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    SceneObject& pill = kit::picture(s, {.name = "NamePill",
                                         .sprite = "sprites/ui/pill",
                                         .at = {0, -height / 2 - 0.5f, 0},
                                         .height = 0.9f,
                                         .order = kit::kUi,
                                         .parent = &picture,
                                         .width = std::min(4.4f, 1.0f + 0.3f * characters)});
    kit::label(s, "Name", name, {0, 0.03f, 0}, 52, kNameColor, kit::kText, &pill).shadow = false;
}

}  // namespace

void buildWhoIsPlaying(Scene& s) {
    Engine& e = s.engine();
    kit::background(s, "sprites/backgrounds/level");
    createAppObjects(s);

    SceneObject& root = s.create("WhoIsPlaying");
    auto& who = root.add<WhoIsPlaying>();
    const Children* family = e.service<Children>();
    // Without a Children service there is still one default child, so the scene has a picture to
    // tap.
    const size_t n = family ? family->count() : 1;
    for (size_t i = 0; i < n; ++i) {
        const Children::Child child = family ? family->list()[i] : Children::Child{};
        float height = 0;
        const Vec3 at = spot(i, n, height);
        SceneObject& picture = kit::picture(s, {.name = "ChildPicture" + std::to_string(i),
                                                .sprite = Children::picturePath(child.picture),
                                                .at = at,
                                                .height = height,
                                                .order = kit::kCard,
                                                .parent = &root});
        picture.add<Button>().bind<&WhoIsPlaying::choose>(who, static_cast<int>(i));
        // The picture is enough for a child; the name helps the grown-up who set it up.
        if (!child.name.empty()) nameUnder(s, picture, Children::shortName(child.name), height);
    }
    kit::mascot(s, "Mascot", {-7.55f, -3.0f, 0}, 2.9f);
    kit::rotateHint(s);
}

}  // namespace tl
