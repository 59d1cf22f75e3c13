#include "scenes/PromoPanel.h"

#include "app/promo/CanvasCrossPromo.h"
#include "engine/core/Settings.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

// Above the level screen and the settings panel, below the rate prompt and the parent gate (a
// pressed app opens the gate over the panel).
constexpr int kPromoLayer = 250;
constexpr SDL_Color kCaptionInk{46, 38, 72, 255};

// An empty picture box: the feed's image arrives in it when the panel is first opened.
Image& box(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, float w, float h,
           int order) {
    SceneObject& o = s.create(name, &parent);
    o.setLocalPosition(at);
    Image& img = o.add<Image>(nullptr, order);
    img.width = w;
    img.height = h;
    return img;
}

void tiles(Scene& s, SceneObject& canvas, CanvasCrossPromo& promo) {
    constexpr int kColumns = 6;
    for (int t = 0; t < CanvasCrossPromo::kTiles; ++t) {
        const int col = t % kColumns, row = t / kColumns;
        const Vec3 at{-6.5f + 2.6f * static_cast<float>(col), -1.35f - 2.25f * static_cast<float>(row), 0};
        Image& bg = box(s, "Tile" + std::to_string(t + 1), canvas, at, 2.4f, 2.1f, kPromoLayer + 2);
        // A tile passes the image number of its icon, which also numbers its link in the feed.
        bg.object().add<Button>().bind<&CanvasCrossPromo::pressBtnLink>(
            promo, static_cast<int>(PromoImages::tileIcon(t)) + 1);
        Image& icon = box(s, "Icon", bg.object(), {0, 0.22f, 0}, 1.3f, 1.3f, kPromoLayer + 3);
        TextLabel& name =
            kit::label(s, "Name", "", {0, -0.72f, 0}, 26, kCaptionInk, kPromoLayer + 4, &bg.object());
        name.shadow = false;
        name.maxWidth = 2.25f;
        const auto i = static_cast<size_t>(t);
        promo.Iconbg[i] = &bg;
        promo.Icon[i] = &icon;
        promo.IconName[i] = &name;
    }
}

}  // namespace

void buildPromoPanel(Scene& s) {
    const Settings* cfg = s.engine().service<Settings>();
    const std::string url = cfg ? cfg->get<std::string>("url", "") : "";
    if (url.empty()) return;

    auto& promo = s.create("CrossPromo").add<CanvasCrossPromo>();
    promo.url = url;
    promo.AppID = cfg->get<std::string>("AppID", "");

    // Small and in the corner beside the settings: for grown-ups, not a target for a child.
    SceneObject& ready = kit::picture(s, {.name = "PromoButton",
                                          .sprite = "sprites/promo/apps",
                                          .at = {7.25f, 4.35f, 0},
                                          .height = 0.85f,
                                          .order = kit::kUi});
    ready.add<Button>().bind<&CanvasCrossPromo::startShowing>(promo);
    ready.setActive(false);  // until every image is in
    promo.btnReady = &ready;

    SceneObject& canvas = s.create("CrossPromoCanvas");
    canvas.setActive(false);
    promo.CrossPromoCanvas = &canvas;
    constexpr int L = kPromoLayer;
    promo.Background = &box(s, "PromoBackground", canvas, {0, 0, 0}, 17.78f, 10.0f, L);
    // Takes the taps that miss the panel's controls, so nothing behind it reacts.
    promo.Background->object().add<Button>();
    promo.Header = &box(s, "PromoHeader", canvas, {0, 4.25f, 0}, 11.0f, 1.05f, L + 1);
    promo.closebtn = &box(s, "PromoClose", canvas, {8.2f, 4.3f, 0}, 0.95f, 0.95f, L + 3);
    promo.closebtn->object().add<Button>().bind<&CanvasCrossPromo::OnDestroyClose>(promo);
    promo.MainHeadline = &box(s, "MainHeadline", canvas, {-2.3f, 2.25f, 0}, 2.45f, 2.45f, L + 2);
    promo.MainHeadline->object().add<Button>().bind<&CanvasCrossPromo::pressBtnLink>(promo, 4);
    promo.MainDownLoadBtn = &box(s, "MainDownLoadBtn", canvas, {2.0f, 2.25f, 0}, 4.0f, 1.2f, L + 2);
    promo.MainDownLoadBtn->object().add<Button>().bind<&CanvasCrossPromo::pressBtnLink>(promo, 4);
    promo.WhiteLine = &box(s, "MidBanner", canvas, {0, 0.45f, 0}, 17.78f, 0.8f, L + 1);
    promo.WhiteLineText = &box(s, "MidTitle", canvas, {0, 0.45f, 0}, 5.6f, 0.6f, L + 2);
    tiles(s, canvas, promo);
}

}  // namespace tl
