/*
 * Builds the grown-ups' controls of a screen: a gear, the settings, credits and rate panels, and a
 * year-of-birth gate drawn above them. Each builder creates the objects, puts a controller on one
 * of them and gives it pointers to what it works on, so taps are answered in the controllers and
 * not here. buildParentArea sets the order: the settings panel comes first because the credits,
 * progress, children, language and rate builders take its controller or its object, and the gear
 * last because it needs the settings, progress and children controllers. The Settings service may
 * be null, so values read from it here have defaults.
 */
#include "scenes/ParentArea.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/contracts/Words.h"
#include "app/family/ChildrenController.h"
#include "app/parent/CameraShake.h"
#include "app/parent/CreditController.h"
#include "app/parent/CreditPages.h"
#include "app/parent/ParentLinks.h"
#include "app/parent/ParentLock.h"
#include "app/parent/RateOffer.h"
#include "app/parent/RatePopup.h"
#include "app/parent/SettingController.h"
#include "app/parent/YearPad.h"
#include "app/progress/ProgressController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "scenes/ChildrenPanel.h"
#include "scenes/LanguagePanel.h"
#include "scenes/ParentKit.h"
#include "scenes/ProgressPanel.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

using namespace parentkit;

// The controller sits on the panel object itself and is returned, since the credits panel, the
// rate panel and the gear all need it afterwards. Its buttons share one handler, BtnTapped, and
// differ in the string bound to them. A string changed here must change in BtnTapped too, and
// "settingOpen" is bound later, in buildParentArea.
SettingController& settingsPanel(Scene& s, SceneObject& area, const ParentLinks& links, const Settings* cfg) {
    constexpr int L = kSettingsLayer;
    SceneObject& p = panel(s, "SettingsPanel", area, 12.6f, 8.8f, L);
    auto& sc = p.add<SettingController>();
    sc.settingObj = &p;
    sc.links = links;
    sc.titleApp = cfg ? cfg->get<std::string>("titleApp", "Tapalong") : "Tapalong";
    sc.GplayBundleId = cfg ? cfg->get<std::string>("GplayBundleId", "") : "";

    // The limits are world x: -5.9 is just inside the card's left edge at -6.3, and 1.8 ends the
    // title before the version caption centred at 2.6.
    keepBetween(text(s, "Title", tr("Settings"), {-4.9f, 3.95f, 0}, 52, kInk, L + 2, &p), -5.9f, 1.8f);
    closeButton(s, "closeSettings", p, {5.75f, 3.95f, 0}, L)
        .get<Button>()
        ->bind<&SettingController::BtnTapped>(sc, std::string("closeSettings"));

    // Music on the left of the top row, the language on its right (scenes/LanguagePanel).
    SceneObject& music =
        iconButton(s, "music", p, {-2.85f, 2.4f, 0}, 5.5f, "music", tr("Background music"), L);
    music.get<Button>()->bind<&SettingController::BtnTapped>(sc, std::string("music"));
    // The controller gets the label's object, not the label. The text starts empty, so nothing
    // shows here until it is filled in.
    sc.musicText = &text(s, "MusicText", "", {2.1f, 0.02f, 0}, 40, kInk, L + 3, &music).object();
    // iconButton centres the caption of a 5.5 wide pill at 0.6 and lets it grow to 3.9, which
    // would reach 2.55 and run under the On/Off at 2.1. Centred at 0.1 and held to 3.1 it ends at
    // 1.65.
    music.child("Caption")->setLocalPosition({0.1f, 0.02f, 0});
    music.child("Caption")->get<TextLabel>()->fitWidth = 3.1f;  // clear of the On/Off at its right

    // The captions are only marked for translation here, since a constexpr table cannot hold text
    // looked up at run time; tr() is applied when the button is made. The name serves both as the
    // object's name and as the string sent to BtnTapped.
    struct Link {
        const char* name;
        const char* icon;
        const char* caption;
    };
    constexpr Link kLinks[] = {
        {"rateme", "rate", N_("Rate the app")},       {"likeus", "like", N_("Like us")},
        {"moregames", "store", N_("More games")},     {"moreApps", "globe", N_("Our website")},
        {"privacy", "privacy", N_("Privacy policy")}, {"contactus", "mail", N_("Contact us")}};
    for (size_t i = 0; i < std::size(kLinks); ++i) {
        // Even entries go left and odd ones right, two to a row. Entry 3 gets x 2.85 and y 1.0 -
        // 1.35 * 1 = -0.35; the last row of links is at -1.7, which leaves -3.3 free for the row
        // below.
        const float x = i % 2 == 0 ? -2.85f : 2.85f;
        const float y = 1.0f - 1.35f * static_cast<float>(i / 2);
        iconButton(s, kLinks[i].name, p, {x, y, 0}, 5.5f, kLinks[i].icon, tr(kLinks[i].caption), L)
            .get<Button>()
            ->bind<&SettingController::BtnTapped>(sc, std::string(kLinks[i].name));
    }
    // The last row: credits, progress and children (scenes/ProgressPanel, scenes/ChildrenPanel).
    iconButton(s, "credits", p, {-4.0f, -3.3f, 0}, 3.7f, "info", tr("Credits"), L)
        .get<Button>()
        ->bind<&SettingController::BtnTapped>(sc, std::string("credits"));
    // The version sits in the title bar; the progress button takes its place (scenes/ProgressPanel).
    text(s, "VersionCaption", tr("Version"), {2.6f, 3.95f, 0}, 32, kSoftInk, L + 2, &p);
    // Starts empty beside its caption; the settings controller holds the pointer through which the
    // number can be filled in.
    sc.vecText = &text(s, "VersionText", "", {4.1f, 3.95f, 0}, 32, kSoftInk, L + 2, &p);
    return sc;
}

// The panel is opened and closed through the settings controller, which gets it as creditObj,
// while its own CreditController takes the website button and CreditPages the paging. The blocks
// are all made here in reading order, and CreditPages holds the list.
void creditsPanel(Scene& s, SceneObject& area, SettingController& sc) {
    constexpr int L = kSettingsLayer;
    SceneObject& p = panel(s, "CreditsPanel", area, 12.6f, 8.8f, L);
    sc.creditObj = &p;
    auto& credits = p.add<CreditController>();
    keepBetween(text(s, "Title", tr("Credits"), {-5.0f, 3.95f, 0}, 52, kInk, L + 2, &p), -5.9f, 5.0f);
    closeButton(s, "closeCredits", p, {5.75f, 3.95f, 0}, L)
        .get<Button>()
        ->bind<&SettingController::BtnTapped>(sc, std::string("closeCredits"));

    // The credits table: every part the game ships or links, by name with its licence, then the
    // notices those licences ask for. Names and licence identifiers are not translated.
    auto& pages = p.add<CreditPages>();
    SceneObject& body = s.create("CreditsText", &p);
    // The y range on the card that the blocks may fill: below the title at 3.95 and above the
    // buttons, whose tops are at -3.0.
    pages.top = 3.2f;
    pages.bottom = -2.8f;
    // Makes one block: a wrapped body and, unless `heading` is empty, a heading; without one,
    // b.heading stays null. Both labels start at the block's origin and the block starts inactive,
    // so placing and showing it is left to CreditPages. `pages` and `body` are captured by
    // reference, which is fine because the lambda is used only inside this function.
    const auto addBlock = [&](const std::string& heading, const std::string& words, int headSize, int size) {
        SceneObject& block = s.create("Block", &body);
        CreditPages::Block b{&block, nullptr, &text(s, "Body", words, {}, size, kSoftInk, L + 2, &block)};
        b.body->maxWidth = 11.4f;
        if (!heading.empty()) {
            b.heading = &text(s, "Heading", heading, {}, headSize, kInk, L + 2, &block);
            b.heading->maxWidth = 11.4f;
        }
        block.setActive(false);
        pages.blocks.push_back(b);
    };
    const auto file = s.engine().assets().find("credits", {".json"});
    const auto table = file ? CreditsTable::read(file->string()) : std::nullopt;
    // A missing table is not fatal: the panel still gets its title and buttons, with an empty list
    // of blocks.
    if (!table) s.engine().warn("The credits table assets/credits.json is missing or unreadable");
    if (table) {
        for (const CreditsTable::Part& part : table->parts)
            addBlock(part.name, part.license + "  \u00a9 " + part.copyright, 30, 26);
        // Each notice once, under the names of the parts it is for, a paragraph a block: a page
        // then always holds a whole block.
        for (const auto& [key, notice] : table->notices) {
            // Collects the parts that name this notice, as in "A, B". A notice that no part refers
            // to is left out, since it would have nothing to stand under.
            std::string names;
            for (const CreditsTable::Part& part : table->parts)
                if (part.notice == key) names += (names.empty() ? "" : ", ") + part.name;
            if (names.empty()) continue;
            for (size_t from = 0; from < notice.size();) {
                // Cuts at blank lines. For "AB\n\nCD" (6 characters) the first pass finds end 2,
                // adds "AB" and moves to 4; the second finds no break, so min() turns npos into 6,
                // "CD" is added and `from` becomes 8, which ends the loop. An empty notice adds no
                // block.
                const size_t end = std::min(notice.find("\n\n", from), notice.size());
                // Only the first paragraph carries the names; the others pass an empty heading and
                // so get none.
                addBlock(from == 0 ? names : "", notice.substr(from, end - from), 26, 22);
                // Tells CreditPages that more of the same notice follows this block. back() is the
                // block addBlock has just pushed, so this line must stay right after that call.
                pages.blocks.back().joinsNext = end < notice.size();
                from = end + 2;
            }
        }
    }
    iconButton(s, "CreditLink", p, {-3.3f, -3.55f, 0}, 5.2f, "globe", tr("Visit our website"), L)
        .get<Button>()
        ->bind<&CreditController::creditEvent>(credits, 0);
    SceneObject& previous = iconButton(s, "CreditsPrevious", p, {0.75f, -3.55f, 0}, 2.6f, "", tr("Back"), L);
    // The bound number is the direction: -1 for back, 1 for next. The buttons and the page label
    // are also handed to CreditPages below, so it can keep them in step with the page.
    previous.get<Button>()->bind<&CreditPages::turn>(pages, -1);
    SceneObject& next = iconButton(s, "CreditsNext", p, {4.75f, -3.55f, 0}, 2.4f, "", tr("Next"), L);
    next.get<Button>()->bind<&CreditPages::turn>(pages, 1);
    pages.previous = &previous;
    pages.next = &next;
    pages.pageText = &text(s, "CreditsPage", "", {2.78f, -3.55f, 0}, 30, kSoftInk, L + 2, &p);
}

// RatePopup is put on the area and not on the panel it is given, so hiding the panel leaves the
// popup's own object active. `settings` must be filled in before this call, because its links and
// names are taken over here once.
void ratePanel(Scene& s, SceneObject& area, const SettingController& settings, RateOffer& offer) {
    constexpr int L = kRateLayer;
    auto& popup = area.add<RatePopup>();
    SceneObject& p = panel(s, "RateUsPanel", area, 9.6f, 6.6f, L);
    popup.RateUsPanel = &p;
    popup.fillStar = kit::sprite(s.engine(), "sprites/parent/star-full");
    popup.emptyStar = kit::sprite(s.engine(), "sprites/parent/star-empty");
    // The prompt's own approvals (store page, feedback mail) open from here.
    auto& opener = p.add<SettingController>();
    opener.links = settings.links;
    opener.titleApp = settings.titleApp;
    opener.GplayBundleId = settings.GplayBundleId;

    text(s, "Title", tr("Enjoying Tapalong?"), {-1.35f, 2.85f, 0}, 48, kInk, L + 2, &p);
    text(s, "Prompt", tr("Tap a star, then Rate."), {0, 1.55f, 0}, 40, kSoftInk, L + 2, &p);
    for (int i = 0; i < 5; ++i) {
        // The five stars stand 1.4 apart, from -2.8 to 2.8. Each is bound to its index from 0 to
        // 4, which is also its place in popup.stars, so the order of push_back matters.
        SceneObject& star = kit::picture(s, {.name = "star" + std::to_string(i),
                                             .sprite = "sprites/parent/star-empty",
                                             .at = {-2.8f + 1.4f * static_cast<float>(i), 0.25f, 0},
                                             .height = 1.2f,
                                             .order = L + 2,
                                             .parent = &p});
        star.add<Button>().bind<&RatePopup::goRateStar>(popup, i);
        popup.stars.push_back(&star);
    }
    auto& rate = *iconButton(s, "RateButton", p, {0, -1.9f, 0}, 4.6f, "", tr("Rate"), L, true).get<Button>();
    // One tap has two listeners: the popup, made anew with this screen, and the offer, which is
    // kept for the whole run.
    rate.bind<&RatePopup::RateBtn>(popup);
    rate.bind<&RateOffer::rated>(offer);
    closeButton(s, "CloseRateButton", p, {4.2f, 2.85f, 0}, L)
        .get<Button>()
        ->bind<&RatePopup::hideRatePopup>(popup);
}

// Declared ahead because gate() below calls it. Inside its body the parameter `panel` hides the
// panel() builder of parentkit.
void yearPad(Scene& s, SceneObject& panel, InputField& input, ParentLock& lock);

// The lock sits on ParentGate, the parent of the panel it is given as popUpPanel, so the panel can
// be hidden while the lock's object stays active. Both ways to confirm, Enter in the field and the
// OK key, end in the same ParentLock::checkYearBirth.
void gate(Scene& s, SceneObject& area, const Settings* cfg) {
    constexpr int L = kGateLayer;
    SceneObject& g = s.create("ParentGate", &area);
    g.add<AudioSource>(kit::clip(s.engine(), "audio/fx/pop"));
    g.add<CameraShake>();
    auto& lock = g.add<ParentLock>();
    const ParentGateYears years = parentGateYears(s.engine());
    // Both ends come from one call, so they rest on the same reading of the clock and the same
    // checked pair of ages.
    lock.oldestYear = years.oldest;
    lock.validYear = years.latest;
    lock.AndroidParentGate = cfg ? cfg->get<bool>("AndroidParentGate", true) : true;

    // The question on the left, the number keys on the right: a finger needs no keyboard.
    SceneObject& p = panel(s, "ParentGatePanel", g, 14.6f, 8.6f, L);
    lock.popUpPanel = &p;
    constexpr float kLeft = -3.55f;
    kit::picture(s, {.name = "Lock",
                     .sprite = "sprites/parent/lock",
                     .at = {-6.35f, 3.5f, 0},
                     .height = 0.6f,
                     .order = L + 2,
                     .parent = &p});
    text(s, "Title", tr("For grown-ups"), {-4.3f, 3.5f, 0}, 48, kInk, L + 2, &p);
    text(s, "Prompt", tr("Please type your year of birth to continue."), {kLeft, 1.5f, 0}, 38, kSoftInk,
         L + 2, &p)
        .maxWidth = 6.2f;

    SceneObject& field = kit::picture(s, {.name = "YearInput",
                                          .sprite = "sprites/parent/field",
                                          .at = {kLeft, -0.35f, 0},
                                          .height = 1.3f,
                                          .order = L + 2,
                                          .parent = &p,
                                          .width = 4.4f});
    auto& input = field.add<InputField>();
    input.placeholder = tr("YYYY");
    input.fontSize = 64;
    input.order = L + 3;
    input.maxLength = 8;
    input.textColor = kInk;
    lock.textInput = &input;
    // The submitted text is ignored, because the lock already has the field as textInput. The lock
    // is captured by reference, which holds as long as it lives at least as long as the field, a
    // descendant of its object.
    input.onSubmit = [&lock](const std::string&) { lock.checkYearBirth(); };

    // The pad's OK key is the one confirm button (Enter in the field confirms too).
    closeButton(s, "CloseButton", p, {6.75f, 3.75f, 0}, L)
        .get<Button>()
        ->bind<&ParentLock::closeTapped>(lock);
    yearPad(s, p, input, lock);
}

// Keys 1-9 as on a phone, then delete, 0 and OK, each large enough for a grown-up's finger. OK is
// the gate's confirm button: one button that confirms, not two that do the same.
void yearPad(Scene& s, SceneObject& panel, InputField& input, ParentLock& lock) {
    constexpr int L = kGateLayer;
    SceneObject& keys = s.create("YearPad", &panel);
    auto& pad = keys.add<YearPad>();
    pad.field = &input;
    // Keys of 1.45 at steps of 1.62 leave a gap of 0.17. Column 0 is centred at x 1.9 and row 0 at
    // y 2.2, with rows going down, so the fourth row is at -2.66 and still on the card.
    constexpr float kKey = 1.45f, kStep = 1.62f, kColumn0 = 1.9f, kRow0 = 2.2f;
    const auto key = [&](const std::string& name, int column, int row, bool primary) -> SceneObject& {
        const Vec3 at{kColumn0 + kStep * static_cast<float>(column), kRow0 - kStep * static_cast<float>(row),
                      0};
        SceneObject& k =
            kit::picture(s, {.name = name,
                             .sprite = primary ? "sprites/parent/key-primary" : "sprites/parent/key",
                             .at = at,
                             .height = kKey,
                             .order = L + 2,
                             .parent = &keys,
                             .width = kKey});
        k.add<Button>();
        return k;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        // Digits 1 to 9 fill three rows of three: 5 gives column 4 % 3 = 1 and row 4 / 3 = 1. Zero
        // would not fit that rule and is put in the middle of the fourth row, between delete and
        // OK.
        const int column = digit == 0 ? 1 : (digit - 1) % 3, row = digit == 0 ? 3 : (digit - 1) / 3;
        SceneObject& k = key("GateKey" + std::to_string(digit), column, row, false);
        k.get<Button>()->bind<&YearPad::press>(pad, digit);
        text(s, "Digit", std::to_string(digit), {0, 0.04f, 0}, 64, kInk, L + 3, &k);
    }
    SceneObject& erase = key("GateKeyDelete", 0, 3, false);
    erase.get<Button>()->bind<&YearPad::erase>(pad);
    kit::picture(s, {.name = "Icon",
                     .sprite = "sprites/parent/delete",
                     .height = 0.8f,
                     .order = L + 3,
                     .parent = &erase});
    SceneObject& ok = key("ConfirmButton", 2, 3, true);
    ok.get<Button>()->bind<&ParentLock::checkYearBirth>(lock);
    text(s, "Caption", tr("OK"), {0, 0.04f, 0}, 52, kOnPrimary, L + 3, &ok).fitWidth = kKey - 0.2f;
}

}  // namespace

ParentGateYears parentGateYears(Engine& engine) {
    const Settings* cfg = engine.service<Settings>();
    int youngest = cfg ? cfg->get<int>("gateYoungestAge", 18) : 18;
    int oldest = cfg ? cfg->get<int>("gateOldestAge", 100) : 100;
    // The ages are judged as a pair, and one bad value replaces both: 18 and 12 become 18 and 100,
    // not 18 and 18. Equal ages pass and leave a single accepted year.
    if (youngest < 0 || oldest < youngest || oldest > 150) {
        engine.log("Settings: grown-up ages " + std::to_string(youngest) + " to " + std::to_string(oldest) +
                   " are not sensible; using 18 to 100");
        youngest = 18;
        oldest = 100;
    }
    const int year = yearOfTicks(engine.clock().localTicks());
    // The oldest age gives the earliest year. In 2025, ages 18 to 100 give 1925 to 2007. With only
    // the year known, someone who turns 18 later in 2025 is already let in.
    return {year - oldest, year - youngest};
}

void buildParentArea(Scene& s, SceneObject* childButton) {
    Engine& e = s.engine();
    const Settings* cfg = e.service<Settings>();
    const ParentLinks links = ParentLinks::fromSettings(cfg);

    // Counts completed sets across scenes; made on the first visit and kept for the run.
    RateOffer* offer = RateOffer::Instance();
    // Created without a parent, so it does not belong to this screen's ParentArea. A later visit
    // finds it through Instance() and makes no second one.
    if (!offer) offer = &s.create("RateOffer").add<RateOffer>();

    SceneObject& area = s.create("ParentArea");
    SettingController& settings = settingsPanel(s, area, links, cfg);
    creditsPanel(s, area, settings);
    ProgressController& progress = buildProgressPanel(s, area, *settings.settingObj);
    ChildrenController& children = buildChildrenPanel(s, area, *settings.settingObj, childButton);
    buildLanguagePanel(s, area, *settings.settingObj);
    ratePanel(s, area, settings, *offer);
    gate(s, area, cfg);

    // Small, quiet and in a corner: a grown-up finds it, a child is not drawn to it.
    SceneObject& gear = kit::picture(s, {.name = "SettingsButton",
                                         .sprite = "sprites/parent/gear",
                                         .at = {8.25f, 4.35f, 0},
                                         .height = 0.85f,
                                         .order = kit::kUi,
                                         .parent = &area});
    // The gear hangs on the area, not on the settings panel, so it does not disappear with that
    // panel.
    gear.add<Button>().bind<&SettingController::BtnTapped>(settings, std::string("settingOpen"));
    progress.gear = &gear;  // it would peek out beside the wide panel's close button
    children.gear = &gear;
}

}  // namespace tl
