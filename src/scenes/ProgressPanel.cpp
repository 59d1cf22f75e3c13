/*
 * Builds the progress panel, where a grown-up sees a child's results: a table of games, chips for
 * tricky and mastered items, a chart of days, the practice switch and the clearing of history. The
 * code here lays out empty labels and bars and stores pointers to them in a ProgressController,
 * which has to exist before the parts are built. No results are read here; the texts start blank,
 * as "0" or as "Off". The caller gets the controller back and still has to give it the gear.
 */
#include "scenes/ProgressPanel.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/contracts/Games.h"
#include "app/contracts/Words.h"
#include "app/family/Children.h"
#include "app/progress/ProgressController.h"
#include "engine/ui/Button.h"
#include "scenes/ParentKit.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

using namespace parentkit;

// The same layer as the settings panel, so neither of the two is drawn above the other as a whole.
constexpr int L = kSettingsLayer;
constexpr SDL_Color kBar{75, 91, 140, 255};
constexpr SDL_Color kTrack{226, 230, 239, 255};
constexpr SDL_Color kTricky{246, 233, 222, 255};
constexpr SDL_Color kMastered{224, 240, 226, 255};

// A line of the games table: a game (its row in kGames, or the mixed level), what the panel
// calls it and its object's name ("ColorsRow" for "colors").
struct GameName {
    // Also the index into ProgressController::rows, so it has to stay with its line when the lines
    // are sorted.
    int game;
    const char* label;
    std::string object;
};

std::string rowObject(const char* name) {
    std::string object = name;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char. An empty name is left alone and gives just "Row".
    if (!object.empty()) object[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(object[0])));
    return object + "Row";
}

// The games in the order a grown-up reads them (each row's panelRow), the mixed level last.
std::vector<GameName> tableRows() {
    std::vector<GameName> rows;
    for (size_t i = 0; i < kGames.size(); ++i)
        rows.push_back({static_cast<int>(i), kGames[i].label, rowObject(kGames[i].name)});
    // Stable, so games with an equal panelRow keep their order from kGames.
    std::stable_sort(rows.begin(), rows.end(), [](const GameName& a, const GameName& b) {
        return kGames[static_cast<size_t>(a.game)].panelRow < kGames[static_cast<size_t>(b.game)].panelRow;
    });
    // Added after the sort, because the comparison looks up each line in kGames and the mixed
    // level is not one of its rows.
    rows.push_back({HistoryStore::mixed(), N_("Rainbow mix"), "MixedRow"});
    return rows;
}

// A plain rectangle made by tinting the shade sprite. `at` is its centre, so a bar that changes
// length while keeping one end in place must also be moved.
SceneObject& bar(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, float width,
                 float height, SDL_Color color, int order) {
    SceneObject& b = kit::picture(s, {.name = name,
                                      .sprite = "sprites/parent/shade",
                                      .at = at,
                                      .height = height,
                                      .order = order,
                                      .parent = &parent,
                                      .width = width});
    b.get<Image>()->color = color;
    return b;
}

// Whose progress this is, in the title bar, with the keys to the other children; hidden while
// there is only one.
void childSwitch(Scene& s, SceneObject& p, ProgressController& pc) {
    // The keys, picture and name share one group, so the controller can hide them together through
    // a single pointer. Their positions count from the group: the key at -3.0 stands at -4.2 on
    // the card.
    SceneObject& group = s.create("ChildSwitch", &p);
    group.setLocalPosition({-1.2f, 4.22f, 0});
    pc.childSwitch = &group;
    // Loaded in the order of kPictures, so an index into one list fits the other.
    for (const char* picture : Children::kPictures)
        pc.pictures.push_back(kit::sprite(s.engine(), Children::picturePath(picture)));
    // Returns the Button rather than its object, so that each call can bind its action directly.
    const auto key = [&](const std::string& name, float x, const char* mark) -> Button& {
        SceneObject& k = kit::picture(s, {.name = name,
                                          .sprite = "sprites/parent/key",
                                          .at = {x, 0, 0},
                                          .height = 0.9f,
                                          .order = L + 2,
                                          .parent = &group,
                                          .width = 0.9f});
        text(s, "Mark", mark, {0, 0.04f, 0}, 48, kInk, L + 3, &k);
        return k.add<Button>();
    };
    key("PreviousChildButton", -3.0f, "<").bind<&ProgressController::previousChild>(pc);
    // The first picture and the empty name are only a starting state, until the controller sets
    // the child shown.
    pc.childPicture = &kit::picture(s, {.name = "ProgressChildPicture",
                                        .sprite = Children::picturePath(Children::kPictures[0]),
                                        .at = {-1.95f, 0, 0},
                                        .height = 1.0f,
                                        .order = L + 2,
                                        .parent = &group});
    // A tap on the picture does the same as the ">" key.
    pc.childPicture->add<Button>().bind<&ProgressController::nextChild>(pc);
    pc.childName = &text(s, "ChildName", "", {0.6f, 0, 0}, 40, kInk, L + 2, &group);
    key("NextChildButton", 3.2f, ">").bind<&ProgressController::nextChild>(pc);
}

void gamesTable(Scene& s, SceneObject& p, ProgressController& pc) {
    // The x of each column, shared by headings and lines so that they stay aligned.
    constexpr float kName = -6.45f, kSets = -4.5f, kQuestions = -3.2f, kShare = -1.85f, kBarX = -0.5f;
    constexpr float kBarWidth = 1.7f;
    SceneObject& table = s.create("Games", &p);
    text(s, "Heading", tr("Each game"), {kName + 0.2f, 3.1f, 0}, 36, kInk, L + 2, &table);
    text(s, "SetsHeading", tr("Sets"), {kSets, 3.1f, 0}, 28, kSoftInk, L + 2, &table);
    text(s, "QuestionsHeading", tr("Questions"), {kQuestions, 3.1f, 0}, 28, kSoftInk, L + 2, &table);
    // Centred over two columns, the share and its bar: the bar ends at -0.5 + 0.85 = 0.35, so the
    // middle is (-1.85 + 0.35) / 2 = -0.75.
    text(s, "FirstTryHeading", tr("Right first time"), {(kShare + kBarX + kBarWidth / 2) / 2, 3.1f, 0}, 28,
         kSoftInk, L + 2, &table);
    // The list is not empty, since the mixed level is added in any case; with that line alone the
    // divisor below would be 0, which the inner max() prevents. Ten lines give a step of 3.36 / 9,
    // about 0.37.
    const std::vector<GameName> lines = tableRows();
    // Seven lines fill the table's height; more games share it.
    const float step = std::min(0.56f, 0.56f * 6 / static_cast<float>(std::max<size_t>(lines.size() - 1, 1)));
    for (size_t i = 0; i < lines.size(); ++i) {
        const GameName& g = lines[i];
        // From seven lines on the last one lands at 2.5 - 3.36 = -0.86, whatever their number,
        // which keeps it above the practice button.
        const float y = 2.5f - step * static_cast<float>(i);
        SceneObject& row = s.create(g.object, &table);
        row.setLocalPosition({0, y, 0});
        text(s, "Name", tr(g.label), {kName, 0, 0}, 34, kInk, L + 2, &row);
        // Indexed by the game and not by `i`: the lines are sorted for reading, while the
        // controller's rows follow kGames. rows must therefore have a place for each game and for
        // the mixed level.
        ProgressController::Row& r = pc.rows[static_cast<size_t>(g.game)];
        r.sets = &text(s, "Sets", "0", {kSets, 0, 0}, 34, kInk, L + 2, &row);
        r.questions = &text(s, "Questions", "0", {kQuestions, 0, 0}, 34, kInk, L + 2, &row);
        r.share = &text(s, "FirstTry", "", {kShare, 0, 0}, 32, kInk, L + 2, &row);
        SceneObject& track = bar(s, "FirstTryTrack", row, {kBarX, 0, 0}, kBarWidth, 0.26f, kTrack, L + 2);
        // Lies on the track as its child and starts at full width; barWidth hands over that full
        // width, against which a share can be drawn.
        r.bar = &bar(s, "FirstTryBar", track, {0, 0, 0}, kBarWidth, 0.26f, kBar, L + 3);
        r.barWidth = kBarWidth;
    }
}

// A row of chips for items, four to a line, with a note for when there are none.
void chips(Scene& s, SceneObject& p, const std::string& name, const std::string& heading, float top,
           SDL_Color color, const std::string& none, std::vector<TextLabel*>& out, TextLabel*& noneLabel) {
    // Chip 5 is in column 1 of the second line: x 1.85 + 1.72 = 3.57 and y top - 1.2. With `top`
    // at 3.1 the second line is at 1.9, clear of the next heading at 1.25, so the two groups
    // cannot move closer by much.
    constexpr float kLeft = 1.85f, kStep = 1.72f, kWidth = 1.6f;
    SceneObject& group = s.create(name, &p);
    text(s, "Heading", heading, {4.4f, top, 0}, 34, kInk, L + 2, &group);
    for (int i = 0; i < 8; ++i) {
        const Vec3 at{kLeft + kStep * static_cast<float>(i % 4),
                      top - 0.6f - 0.6f * static_cast<float>(i / 4), 0};
        SceneObject& chip = kit::picture(s, {.name = name + std::to_string(i),
                                             .sprite = "sprites/parent/shade",
                                             .at = at,
                                             .height = 0.5f,
                                             .order = L + 2,
                                             .parent = &group,
                                             .width = kWidth});
        chip.get<Image>()->color = color;
        // The label is added to the chip's own object, so hiding the chip hides its word too. It
        // does not come from text(), so colour, order and the missing shadow are set by hand.
        TextLabel& label = chip.add<TextLabel>("", 30);
        label.color = kInk;
        label.order = L + 3;
        label.shadow = false;
        // Pushed in reading order, which makes the index in `out` the chip's place on the panel.
        out.push_back(&label);
    }
    // Stands at the height of the first line of chips, so it is meant for when they are hidden.
    // noneLabel is a reference to the controller's pointer, which is set here.
    noneLabel = &text(s, "None", none, {4.4f, top - 0.6f, 0}, 30, kSoftInk, L + 2, &group);
}

void daysChart(Scene& s, SceneObject& p, ProgressController& pc) {
    // Fourteen bars 0.455 apart run from 1.4 to 7.315, centred like the ground line at 4.36. Both
    // the step and the heading count on 14 days, so another size of pc.days needs new values for
    // them.
    constexpr float kLeft = 1.4f, kStep = 0.455f, kBase = -2.5f, kHeight = 1.3f;
    SceneObject& chart = s.create("Days", &p);
    text(s, "Heading", tr("Questions a day, the last 14 days"), {4.4f, -0.6f, 0}, 32, kInk, L + 2, &chart);
    // Half its thickness below kBase, so that its upper edge lies exactly on the base.
    bar(s, "Ground", chart, {4.36f, kBase - 0.015f, 0}, 6.5f, 0.03f, kSoftInk, L + 2);
    for (size_t d = 0; d < pc.days.size(); ++d) {
        const float x = kLeft + kStep * static_cast<float>(d);
        ProgressController::DayBar& b = pc.days[d];
        // Placed with its centre on the base for now. To stand on the ground, a bar of height h
        // needs its centre at base + h / 2: at the full 1.3 that is -2.5 + 0.65 = -1.85. Hence
        // base and height are handed over too.
        b.bar = &bar(s, "Day" + std::to_string(d), chart, {x, kBase, 0}, 0.3f, kHeight, kBar, L + 3);
        b.base = kBase;
        b.height = kHeight;
        b.count = &text(s, "Count" + std::to_string(d), "", {0, 0, 0}, 26, kSoftInk, L + 3, &chart);
        b.count->object().setLocalPosition({x, kBase, 0});
        b.weekday =
            &text(s, "Weekday" + std::to_string(d), "", {x, kBase - 0.26f, 0}, 26, kSoftInk, L + 2, &chart);
    }
}

void clearConfirm(Scene& s, SceneObject& p, ProgressController& pc) {
    // Ten above the progress panel, whose parts reach L + 3, so the question and its shade cover
    // that panel and its buttons.
    constexpr int C = L + 10;
    SceneObject& c = panel(s, "ClearConfirm", p, 8.4f, 5.4f, C);
    pc.clearConfirm = &c;
    text(s, "Title", tr("Delete all progress?"), {0, 2.36f, 0}, 40, kInk, C + 2, &c);
    text(s, "Body", tr("Every answer kept on this device is deleted. This cannot be undone."), {0, 0.7f, 0},
         32, kSoftInk, C + 2, &c)
        .maxWidth = 7.2f;
    // The safe answer is the prominent one: a tap without reading keeps everything.
    iconButton(s, "ClearCancelButton", c, {1.95f, -1.45f, 0}, 3.5f, "", tr("Keep it"), C, true)
        .get<Button>()
        ->bind<&ProgressController::clearCancelled>(pc);
    iconButton(s, "ClearConfirmButton", c, {-1.95f, -1.45f, 0}, 3.5f, "", tr("Delete"), C)
        .get<Button>()
        ->bind<&ProgressController::clearConfirmed>(pc);
}

}  // namespace

ProgressController& buildProgressPanel(Scene& s, SceneObject& area, SceneObject& settingsPanel) {
    // On an object that stays active, so it hears the gate's answer while the panel is hidden.
    SceneObject& holder = s.create("Progress", &area);
    auto& pc = holder.add<ProgressController>();
    pc.settingsPanel = &settingsPanel;
    // The button stands in the settings panel's last row but is bound to this controller, so
    // SettingController has no part in the tap.
    iconButton(s, "ProgressButton", settingsPanel, {0, -3.3f, 0}, 3.7f, "progress", tr("Progress"), L)
        .get<Button>()
        ->bind<&ProgressController::openTapped>(pc);

    SceneObject& p = panel(s, "ProgressPanel", holder, 16.4f, 9.6f, L);
    pc.progressPanel = &p;
    keepBetween(text(s, "Title", tr("Progress"), {-6.65f, 4.22f, 0}, 52, kInk, L + 2, &p), -7.8f, 6.8f);
    closeButton(s, "CloseProgress", p, {7.45f, 4.22f, 0}, L)
        .get<Button>()
        ->bind<&ProgressController::closeTapped>(pc);

    childSwitch(s, p, pc);
    gamesTable(s, p, pc);
    chips(s, p, "Missed", tr("Still tricky (missed first)"), 3.1f, kTricky, tr("Nothing missed yet"),
          pc.missed, pc.missedNone);
    // What "mastered" means stands in its heading: a parent reading "None yet" after many sets
    // knows what is still to come.
    chips(s, p, "Mastered", tr("Mastered: right first time, 5 times running"), 1.25f, kMastered,
          tr("None yet"), pc.mastered, pc.masteredNone);
    // A little right of the last chip column, which ends at 1.85 + 3 * 1.72 + 0.8 = 7.81, and
    // still inside the card's edge at 8.2.
    pc.chipsRight = 7.95f;
    daysChart(s, p, pc);

    SceneObject& practice = iconButton(s, "PracticeButton", p, {-3.9f, -1.75f, 0}, 8.0f, "practice",
                                       tr("Practice the tricky ones"), L);
    practice.get<Button>()->bind<&ProgressController::practiceTapped>(pc);
    // The default of 6.4 around the centre at 0.6 would reach 3.8, across the switch text at 3.2;
    // 4.6 ends at 2.9.
    practice.child("Caption")->get<TextLabel>()->fitWidth = 4.6f;  // clear of the On/Off at its right
    pc.practiceText = &text(s, "PracticeText", tr("Off"), {3.2f, 0.02f, 0}, 40, kInk, L + 3, &practice);
    text(s, "PracticeNote", tr("On: the rainbow level asks them a little more often."), {-3.9f, -2.55f, 0},
         28, kSoftInk, L + 2, &p);
    iconButton(s, "ClearHistoryButton", p, {-5.6f, -3.65f, 0}, 4.6f, "trash", tr("Clear history"), L)
        .get<Button>()
        ->bind<&ProgressController::clearTapped>(pc);
    // This text tells parents what is kept, where, and what clearing does. A change to the stored
    // data, the file's name or the clearing has to be matched here and in the translations.
    text(s, "PrivacyText",
         tr("Kept only on this device, in tapalong.db in the game's data folder: for each day, what each "
            "game asked, the wrong taps before the right answer, and questions left unanswered. Nothing is "
            "sent anywhere. Clear history deletes it all."),
         {2.35f, -3.75f, 0}, 28, kSoftInk, L + 2, &p)
        .maxWidth = 10.6f;
    clearConfirm(s, p, pc);
    return pc;
}

}  // namespace tl
