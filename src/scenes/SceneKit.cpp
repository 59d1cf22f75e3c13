/*
 * Builds the ready-made objects that scenes are put together from: pictures, backdrops, labels,
 * the mascot, the home button and the turn-the-screen hint. Whatever shows a sprite goes through
 * picture(), which looks its art up by asset path in the engine's SpriteCache. The scene creates
 * the objects, and the builders return references so that a caller can add components or adjust
 * them. The mascot is such a picture with an Animator, whose states write a pose into its
 * renderer.
 */
#include "scenes/SceneKit.h"

#include "app/contracts/SceneNames.h"
#include "app/question/Poses.h"
#include "app/shell/RotateHint.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace tl::kit {

std::shared_ptr<const AudioClip> clip(Engine& engine, const std::string& path) {
    AudioSystem* audio = engine.service<AudioSystem>();
    return audio ? audio->load(path) : nullptr;
}

SpriteRef sprite(Engine& engine, const std::string& path) {
    return SpriteCache::install(engine).get(path);
}

SceneObject& picture(Scene& scene, const Picture& p) {
    SceneObject& o = scene.create(p.name, p.parent);
    if (p.parent)
        o.setLocalPosition(p.at);
    else
        o.setPosition(p.at);
    Image& img = o.add<Image>(sprite(scene.engine(), p.sprite), p.order);
    img.height = p.height;
    img.width = p.width;
    return o;
}

SceneObject& background(Scene& scene, const std::string& sprite) {
    // Both sizes are given, so the art's own aspect plays no part: 10 units high times 16/9 is
    // 17.78 wide.
    return picture(
        scene,
        {.name = "Background", .sprite = sprite, .height = 10.0f, .order = kBackground, .width = 17.78f});
}

TextLabel& label(Scene& scene, const std::string& name, const std::string& text, const Vec3& at, int fontSize,
                 SDL_Color color, int order, SceneObject* parent) {
    SceneObject& o = scene.create(name, parent);
    // As in picture(), `at` is an offset from the parent when there is one and a world position
    // otherwise.
    if (parent)
        o.setLocalPosition(at);
    else
        o.setPosition(at);
    TextLabel& l = o.add<TextLabel>(text, fontSize);
    l.color = color;
    l.order = order;
    return l;
}

namespace {
// Turns a pose function into an Animator state. The pose is worked out from the state's time and
// duration alone, and offset, scale and angle are overwritten together, so nothing adds up from
// frame to frame.
AnimState moodState(const std::string& name, SpriteRef look, float duration, bool loop,
                    MascotPose (*pose)(float, float)) {
    AnimState s;
    s.name = name;
    s.duration = duration;
    s.loop = loop;
    s.spriteName = look ? look->name : "";
    // Captured by value, because the Animator calls this long after moodState() has returned.
    s.apply = [look, duration, pose](float t, Animator& a) {
        if (auto* r = a.object().get<SpriteRenderer>()) {
            // Set on every call, so that going back to "Idle" also brings the idle picture back; a
            // missing sprite leaves the last one showing.
            if (look) r->sprite = look;
            const MascotPose p = pose(t, duration);
            r->pose.offset = {p.offsetX, p.offsetY, 0};
            r->pose.scale = p.scale;
            r->pose.angle = p.angle;
        }
    };
    return s;
}
}  // namespace

SceneObject& mascot(Scene& scene, const std::string& name, const Vec3& at, float height) {
    Engine& e = scene.engine();
    SceneObject& o =
        picture(scene, {.name = name, .sprite = "sprites/mascot/idle", .at = at, .height = height});
    auto& anim = o.add<Animator>();
    // The wrapper drops the duration, which idleBob() doesn't take. It must capture nothing, or it
    // would not convert to the plain function pointer moodState() expects.
    AnimState breath = moodState(Animator::kIdle, sprite(e, "sprites/mascot/idle"), kIdlePeriod, true,
                                 [](float t, float) { return idleBob(t); });
    breath.ambientSteps = 3;  // a bob of a few pixels: a third of the steps show it as well
    anim.addState(std::move(breath));
    anim.addState(moodState("Yes", sprite(e, "sprites/mascot/happy"), 1.2f, false, happyJump));
    anim.addState(moodState("No", sprite(e, "sprites/mascot/sad"), 1.2f, false, sadShake));
    // "Listen" has no picture of its own: it shows the idle one, and only the pose tells them
    // apart.
    anim.addState(moodState("Listen", sprite(e, "sprites/mascot/idle"), 2.4f, false, listenTilt));
    return o;
}

void rotateHint(Scene& scene) {
    SceneObject& watch = scene.create("Orientation");
    // The captured references name the scene and the object created in it, not locals of this
    // function, so they still hold when the callback runs later.
    watch.add<RotateHint>().makePicture = [&scene, &watch]() -> SceneObject& {
        // Above every panel, the parent gate's included.
        constexpr int kOverAll = 1000;
        SceneObject& p = picture(scene, {.name = "RotateHint",
                                         .sprite = "sprites/turn/tablet",
                                         .height = kRefHeight / kPixelsPerUnit,
                                         .order = kOverAll,
                                         .parent = &watch,
                                         .width = kRefWidth / kPixelsPerUnit});
        p.add<Button>();  // takes the taps meant for the game under it
        // The bear on the turned tablet's screen, the way the game will look.
        picture(scene, {.name = "Bear",
                        .sprite = "sprites/mascot/happy",
                        .at = {3.5f, -0.62f, 0},
                        .height = 2.9f,
                        .order = kOverAll + 1,
                        .parent = &p});
        return p;
    };
}

SceneObject& homeButton(Scene& scene, UIButtonScenes& nav) {
    SceneObject& home = picture(scene, {.name = "HomeButton",
                                        .sprite = "sprites/ui/home",
                                        .at = {-8.05f, 4.15f, 0},
                                        .height = 1.35f,
                                        .order = kUi});
    home.add<Button>().bind<&UIButtonScenes::changeScene>(nav, std::string(scene::LevelScreen));
    return home;
}

}  // namespace tl::kit
