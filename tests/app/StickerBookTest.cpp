/*
 * Tests the sticker book from the outside: each test opens it in an engine of its own, moves a
 * simulated finger, then compares the objects on screen, the saved values, the published events
 * and the log. Visit is one opening of the book, and writeRecords fills a data directory
 * beforehand. Two visits share nothing but that directory, so what the second one shows must have
 * been stored. Time passes only when a test runs frames or seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/BoardScene.h"
#include "app/rewards/DragScript.h"
#include "app/rewards/ParticleManager.h"
#include "app/rewards/StickerController.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "support/AppWiring.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

// A book of our own: `sprites` pictures "s0".."s<n-1>", a sticker template with a hit area, a
// mascot with "Idle" and "Yes", and a trivial "LevelScreen" to go back to.
void registerBook(Engine& e, int sprites) {
    // The number of pictures is captured by value, since the builder runs later, when the scene is
    // loaded.
    e.scenes().add("Book", [sprites](Scene& s) {
        SceneObject& templ = s.create("Sticker");
        auto& r = templ.add<SpriteRenderer>();
        // The size is set by hand because the pictures made below carry a name and no image.
        r.width = r.height = 1.75f;
        templ.add<DragScript>();
        templ.setActive(false);
        SceneObject& mascot = s.create("Mascot");
        auto& anim = mascot.add<Animator>();
        for (const char* state : {"Idle", "Yes"}) anim.addState({state, 1.0f, true, "", nullptr});
        // No restoredLayer is set here, so each sticker of an earlier visit comes back as an
        // object that restored() can find and a test can press.
        auto& book = s.create("StickerController").add<StickerController>();
        for (int i = 0; i < sprites; ++i) {
            auto sp = std::make_shared<Sprite>();
            sp->name = "s" + std::to_string(i);
            book.stickerObjects.push_back(sp);
        }
        book.stickerPrefab = &templ;
        book.character = &mascot;
        book.sheet = &s.create("Sheet");
        // An arbitrary value that the first test looks for on the offered stickers.
        book.choiceOrder = 7;
    });
    e.scenes().add("LevelScreen", [](Scene& s) { s.create("LevelMarker"); });
}

// A visit: a fresh engine on the data directory, the book opened and its first frame run.
struct Visit {
    TestEngine te;
    // The draw of stickers depends on the clock, so the fixed default makes each run offer the
    // same ones. Tests of the draw pass other ticks.
    explicit Visit(const std::filesystem::path& data, int sprites = 25, int64_t ticks = 638000000000000000LL)
        : te({.ticks = ticks, .dataDir = data}) {
        // The order counts: the services are wired first, then the scenes registered, and the book
        // is loaded last, as its controller reads the store. The app's own scenes are left out, so
        // "LevelScreen" here is the trivial one.
        wireApp(te, {.scenes = false});
        registerBook(*te, sprites);
        te->scenes().loadNow("Book");
        te.frames(1);
    }
    PrefStore& prefs() { return *te->service<PrefStore>(); }
    // Counts from 1 and requires that the sticker was offered; a test that expects fewer than four
    // must use find() instead.
    SceneObject& choice(int k) { return *te->scenes().find("sticker" + std::to_string(k)); }
    // The stickers of earlier visits: the active copies that carry no name of their own.
    std::vector<SceneObject*> restored() {
        std::vector<SceneObject*> out;
        te->scenes().forEachObject([&](SceneObject& o) {
            // The offered copies are named "sticker1" and so on, and the template is inactive, so
            // neither is collected.
            if (o.name() == "Sticker" && o.activeSelf()) out.push_back(&o);
        });
        return out;
    }
    std::string spriteOf(const SceneObject& o) {
        const auto* r = o.get<SpriteRenderer>();
        return r && r->sprite ? r->sprite->name : "";
    }
    // Each pointer event gets a frame of its own, so it is handled before the next one is sent. A
    // tap therefore takes two frames, which the timing tests have to count.
    void press(const Vec3& at) {
        te->input().push({InputEvent::Kind::PointerDown, at, {}});
        te.frames(1);
    }
    void move(const Vec3& at) {
        te->input().push({InputEvent::Kind::PointerMove, at, {}});
        te.frames(1);
    }
    void release(const Vec3& at) {
        te->input().push({InputEvent::Kind::PointerUp, at, {}});
        te.frames(1);
    }
    void tap(const SceneObject& o) {
        press(o.position());
        release(o.position());
    }
    std::string scene() { return te->scenes().current() ? te->scenes().current()->name() : ""; }
    bool logged(const std::string& line) {
        // Compares whole lines, so a search for "0" is not satisfied by a longer line that
        // contains a zero.
        const auto& l = te->log().lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
};

// Records as a test writes them, without the controller.
void writeRecords(const std::filesystem::path& data, const std::vector<std::pair<int, Vec3>>& records) {
    // The store is local to this function and closed on return, before a visit opens the same
    // directory.
    OpenedStore store(data);
    PrefStore& prefs = store.prefs;
    // One transaction covers everything: the largest book written here has 60000 records of four
    // values each, far too many to commit one by one.
    prefs.transaction([&] {
        prefs.setInt("numberOfStickers", static_cast<int>(records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            // Records are numbered from 1, so records[0] goes under "savedStickerListNumber1" and
            // "savedSticker1x", "savedSticker1y" and "savedSticker1z".
            const int n = static_cast<int>(i) + 1;
            prefs.setInt(StickerController::spriteKey(n), records[i].first);
            prefs.setFloat(StickerController::positionKey(n, 'x'), records[i].second.x);
            prefs.setFloat(StickerController::positionKey(n, 'y'), records[i].second.y);
            prefs.setFloat(StickerController::positionKey(n, 'z'), records[i].second.z);
        }
    });
}

TEST(StickerBook, FirstVisitOffersFourAndRecordsATapWhereTheStickerStands) {
    TempDir dir;
    Visit v(dir.path());
    EXPECT_TRUE(v.logged("stickers started"));
    EXPECT_TRUE(v.logged("0"));
    EXPECT_TRUE(v.restored().empty());
    EXPECT_EQ(v.te->scenes().find("Mascot")->get<Animator>()->state(), "Idle");
    for (int k = 1; k <= 4; ++k) {
        SceneObject& c = v.choice(k);
        EXPECT_TRUE(nearlyEqual(c.position(), StickerController::kChoiceSpots[k - 1]));
        EXPECT_TRUE(nearlyEqual(c.localScale(), Vec3::one()));
        EXPECT_EQ(v.spriteOf(c), "s" + std::to_string(c.get<DragScript>()->spriteNumber));
        EXPECT_EQ(c.get<SpriteRenderer>()->order, 7) << "the new stickers lie on top of the book";
    }
    EXPECT_NE(v.te->scenes().find("Sheet"), nullptr);

    const int index = v.choice(1).get<DragScript>()->spriteNumber;
    // Marks the event log just before the tap, so that the lists below hold what the tap itself
    // caused.
    const size_t before = v.te.mark();
    v.tap(v.choice(1));
    EXPECT_TRUE(v.logged("sticker placed"));
    EXPECT_TRUE(v.logged(std::to_string(index)));
    EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 1);
    EXPECT_EQ(v.prefs().getInt("savedStickerListNumber1"), index);
    // The tap did not move the sticker, so the saved point is the first choice spot, (-1.5, -3,
    // 0).
    EXPECT_EQ(v.prefs().getFloat("savedSticker1x"), -1.5f);
    EXPECT_EQ(v.prefs().getFloat("savedSticker1y"), -3.0f);
    // The key is checked as well, because reading back a zero would not prove that z was written.
    EXPECT_TRUE(v.prefs().hasKey("savedSticker1z"));
    EXPECT_EQ(v.prefs().getFloat("savedSticker1z"), 0.0f);
    EXPECT_EQ(v.te.publishedSince(before), (std::vector<std::string>{"OnParticle", "OnCorrect"}));
    const auto published = v.te.eventsSince(before, "publish");
    // The burst is published first, with the point where the sticker stands; the event after it
    // carries the new count, 1.
    EXPECT_EQ(published[0]["data"], (nlohmann::json{-1.5, -3.0, 0.0}));
    EXPECT_EQ(published[1]["data"], 1);
    EXPECT_EQ(v.te->scenes().find("Mascot")->get<Animator>()->state(), "Yes");
    EXPECT_EQ(v.te->scenes().find("Sheet"), nullptr) << "the sheet is put away at the first release";

    // The way back takes 3 seconds from the release: at 2.9 the book is still open, and at 3.1 the
    // level screen has replaced it.
    v.te.seconds(2.9);
    EXPECT_EQ(v.scene(), "Book");
    v.te.seconds(0.2);
    EXPECT_EQ(v.scene(), "LevelScreen");
}

TEST(StickerBook, NextVisitShowsTheStickerWhereItWasPutAndItStaysThere) {
    TempDir dir;
    int index = 0;
    {
        // The block ends the first visit before the second opens, so the sticker found later was
        // read from the directory.
        Visit v(dir.path());
        SceneObject& c = v.choice(3);
        index = c.get<DragScript>()->spriteNumber;
        // A finger that takes the sticker a little off its centre and drags it up the page.
        const Vec3 grip = c.position() + Vec3{0.3f, 0.2f, 0};
        v.press(grip);
        v.move(grip + Vec3{-2.0f, 1.0f, 0});
        v.move(grip + Vec3{-4.0f, 5.0f, 0});
        // The grip is (0.3, 0.2) off the centre. If the sticker jumped to the finger, it would end
        // up wrong by just that much.
        EXPECT_TRUE(nearlyEqual(c.position(), StickerController::kChoiceSpots[2] + Vec3{-4.0f, 5.0f, 0}))
            << "the sticker follows the finger and keeps the grip";
        v.release(grip + Vec3{-4.0f, 5.0f, 0});
    }
    Visit v(dir.path());
    const auto restored = v.restored();
    ASSERT_EQ(restored.size(), 1u);
    // The third spot is (2.5, -3), and the drag of (-4, 5) brings the sticker to (-1.5, 2).
    EXPECT_TRUE(nearlyEqual(restored[0]->position(), {-1.5f, 2.0f, 0}));
    EXPECT_EQ(v.spriteOf(*restored[0]), "s" + std::to_string(index));
    // A sticker in the book does not use up an offer: the next visit again shows four.
    for (int k = 1; k <= 4; ++k) EXPECT_NE(v.te->scenes().find("sticker" + std::to_string(k)), nullptr);

    // A restored sticker is stuck in the book: a press on it neither moves nor records it.
    const Vec3 at = restored[0]->position();
    v.press(at);
    v.move(at + Vec3{2, -2, 0});
    v.release(at + Vec3{2, -2, 0});
    EXPECT_TRUE(nearlyEqual(restored[0]->position(), at));
    EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 1);
    EXPECT_FALSE(v.logged("sticker placed"));
}

TEST(StickerBook, ChoicesAreFourDifferentStickersAndNeverTheFirst) {
    struct Case {
        int sprites;
        int64_t ticks;
    };
    std::vector<Case> cases;
    // With five pictures and index 0 left out, exactly four remain, so each draw must be some
    // order of 1, 2, 3 and 4. The 25-picture cases leave room for a real choice.
    for (int64_t t = 0; t < 40; ++t) cases.push_back({5, 638000000000000000LL + t * 9876543});
    for (int64_t t = 0; t < 40; ++t) cases.push_back({25, 638000000000000000LL + t * 1234567});
    std::set<int> seenWithFive;
    std::set<std::vector<int>> orders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Visit v({}, c.sprites, c.ticks);
        std::vector<int> drawn;
        for (int k = 1; k <= 4; ++k) drawn.push_back(v.choice(k).get<DragScript>()->spriteNumber);
        for (int d : drawn) {
            EXPECT_GE(d, 1) << "index 0 is never offered";
            EXPECT_LT(d, c.sprites);
        }
        // A set drops duplicates, so a size of four means that no sticker was drawn twice.
        EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), 4u) << "pairwise different";
        if (c.sprites == 5) {
            seenWithFive.insert(drawn.begin(), drawn.end());
            orders.insert(drawn);
        }
    }
    EXPECT_EQ(seenWithFive, (std::set<int>{1, 2, 3, 4}));
    // Four stickers can stand in 24 orders; more than five different ones over 40 clock values is
    // enough to show that the order varies, without fixing a particular sequence.
    EXPECT_GT(orders.size(), 5u) << "the order changes with the clock";
}

TEST(StickerBook, TooFewStickersOffersWhatThereIsInsteadOfDrawingForever) {
    // Three pictures without index 0 leave two to offer. A loop that insisted on four different
    // ones would not end.
    Visit v({}, 3);
    EXPECT_NE(v.te->scenes().find("sticker1"), nullptr);
    EXPECT_NE(v.te->scenes().find("sticker2"), nullptr);
    EXPECT_EQ(v.te->scenes().find("sticker3"), nullptr);
}

TEST(StickerBook, EveryReleaseIsAPlacementAndTheFirstStartsTheWayBack) {
    TempDir dir;
    // With two records already stored, the placements below must continue at number 3.
    writeRecords(dir.path(), {{2, {1, 1, 0}}, {3, {2, 2, 0}}});
    {
        Visit v(dir.path());
        const int first = v.choice(2).get<DragScript>()->spriteNumber;
        const int second = v.choice(4).get<DragScript>()->spriteNumber;
        v.tap(v.choice(2));
        v.te.seconds(1.0);
        v.tap(v.choice(4));
        v.tap(v.choice(4));  // the same sticker released again
        // Two stored records and three releases make five. The second release of the same sticker
        // counts as a placement of its own.
        EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 5);
        EXPECT_EQ(v.prefs().getInt("savedStickerListNumber3"), first);
        EXPECT_EQ(v.prefs().getInt("savedStickerListNumber4"), second);
        EXPECT_EQ(v.prefs().getInt("savedStickerListNumber5"), second);
        EXPECT_EQ(v.prefs().getFloat("savedSticker4x"), 4.5f);
        // The clock started at the first release: 1.0 + 1.75 seconds and the four frames of the
        // two later taps stay just under 3 seconds, and the next 0.2 goes past it.
        v.te.seconds(1.75);  // the three taps took four frames
        EXPECT_EQ(v.scene(), "Book");
        v.te.seconds(0.2);
        EXPECT_EQ(v.scene(), "LevelScreen") << "3 s after the first release";
        // Runs beyond 3 seconds after the last release too, so a way back started by a later one
        // would fall inside this wait.
        v.te.seconds(3.0);
        EXPECT_EQ(v.scene(), "LevelScreen");
    }
    Visit v(dir.path());
    EXPECT_EQ(v.restored().size(), 5u) << "both releases of the same sticker come back";
}

TEST(StickerBook, ARecordWithoutAPictureIsSkippedWithOneLine) {
    TempDir dir;
    writeRecords(dir.path(),
                 {{4, {1, 1, 0}}, {99, {2, 2, 0}}, {-1, {3, 3, 0}}, {25, {4, 4, 0}}, {24, {5, 5, 0}}});
    Visit v(dir.path());
    const auto restored = v.restored();
    // With 25 pictures the valid indexes are 0 to 24. So 4 and 24 come back, while 99, -1 and 25,
    // the first value past the end, are skipped.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(v.spriteOf(*restored[0]), "s4");
    EXPECT_EQ(v.spriteOf(*restored[1]), "s24");
    const auto& lines = v.te->log().lines();
    const auto skipLines = std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("skipped", 0) == 0; });
    // Three bad records still make one line, which gives their number and names the first, record
    // 2.
    EXPECT_EQ(skipLines, 1);
    EXPECT_TRUE(v.logged("skipped 3 saved sticker(s) with no picture (first: record 2, sprite index 99)"));
    // The count is untouched: a new placement still follows the last record.
    v.tap(v.choice(1));
    // Six and not three: skipped records keep their numbers, so the new sticker does not overwrite
    // one of them.
    EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 6);
}

TEST(StickerBook, AnUnreadableBookIsMovedAsideAndStartsEmpty) {
    TempDir dir;
    // Plain text under the store's file name cannot be opened as a database. The stream is a
    // temporary, so the file is written and closed by the end of this statement, before the visit
    // starts.
    std::ofstream(dir.path() / StoreDatabase::kFileName) << "numberOfStickers=12\n";
    Visit v(dir.path());
    EXPECT_TRUE(v.restored().empty());
    EXPECT_NE(v.te->scenes().find("sticker4"), nullptr);
    v.tap(v.choice(1));
    // The count starts afresh at 1 and does not follow the 12 in the text file.
    EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 1);
    int aside = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        aside += f.path().filename().string().rfind("tapalong.db.unreadable-", 0) == 0;
    // Each comparison adds 1 for a file name that begins with the prefix, so this demands exactly
    // one file set aside.
    EXPECT_EQ(aside, 1);
}

// A placement the store cannot keep is not counted as kept: the visit's count stays, and the log
// says so. (A folder that cannot be written at all is the scenario tests'.)
TEST(StickerBook, APlacementThatCannotBeStoredIsNotCounted) {
    struct Case {
        const char* name;
        bool lockedByAnotherWriter;  // else: a data directory that is no folder, kept in memory
    };
    for (const Case c : {Case{"the store is locked by another writer", true},
                         Case{"the data directory cannot be used", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // In the second case the path names an ordinary file, written on the next line, so no
        // store can be created beneath it.
        const std::filesystem::path data = c.lockedByAnotherWriter ? dir.path() : dir.path() / "plain-file";
        if (!c.lockedByAnotherWriter) std::ofstream(data) << "x";
        // Opened before the other writer takes the lock, so the visit starts normally and just the
        // placement meets a busy store.
        Visit v(data);
        StickerController& book = *StickerController::Instance();
        if (c.lockedByAnotherWriter) {
            OpenedStore store(dir.path());
            PrefStore& other = store.prefs;
            // The other writer holds the store for longer than the book waits.
            other.transaction([&] {
                other.setString("elsewhere", "busy");
                // The tap runs inside the other writer's transaction; once that returns, the lock
                // is released and the store can be read again below.
                v.tap(v.choice(1));
            });
        } else {
            v.tap(v.choice(1));
        }
        // The placement is logged even though it could not be saved, so the second line is what
        // tells the two outcomes apart.
        EXPECT_TRUE(v.logged("sticker placed"));
        EXPECT_TRUE(v.logged("sticker not saved"));
        EXPECT_EQ(book.numberOfStickers, 0);
        if (c.lockedByAnotherWriter) {
            // Read from the store itself, to show that the failed save left no count behind on
            // disk.
            EXPECT_EQ(v.prefs().getInt("numberOfStickers"), 0);
        }
    }
}

TEST(StickerBook, ADraggedStickerStaysOnTheScreen) {
    Visit v({});
    SceneObject& c = v.choice(1);
    v.press(c.position());
    // Far outside the screen on both axes. A 16:9 screen 10 units high reaches from -5 to 5 in y
    // and to about 8.89 in x, hence the limits below.
    v.move({30.0f, -20.0f, 0});
    v.release({30.0f, -20.0f, 0});
    EXPECT_LE(c.position().x, 8.9f);
    EXPECT_GE(c.position().y, -5.0f);
    // The record must hold the point where the sticker was stopped, not the finger's 30, or the
    // next visit would place it out of sight.
    EXPECT_EQ(v.prefs().getFloat("savedSticker1x"), c.position().x);
}

TEST(StickerBook, OneControllerPerVisit) {
    Visit v({});
    StickerController* first = StickerController::Instance();
    ASSERT_NE(first, nullptr);
    SceneObject& extra = v.te->scenes().create("SecondBook");
    extra.add<StickerController>();
    // The later controller removes its whole object during this frame, so the reference to it must
    // not be used afterwards.
    v.te.frames(1);
    EXPECT_EQ(StickerController::Instance(), first);
    EXPECT_EQ(v.te->scenes().find("SecondBook"), nullptr) << "the later one removes itself";
    v.te->scenes().load("LevelScreen");
    v.te.frames(1);
    // Instance() must be cleared along with the scene; otherwise the next visit's controller would
    // take itself for the later one.
    EXPECT_EQ(StickerController::Instance(), nullptr) << "ended with its scene";
}

// The threads of this process now.
size_t threadsNow() {
    // Linux lists each thread of a process as one entry in this directory, so counting the entries
    // counts the threads.
    size_t n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(StickerBook, TheBooksReaderEndsWithTheEngineEvenMidRead) {
    TempDir dir;
    {
        // A book large enough that reading it outlasts the engine's end.
        std::vector<std::pair<int, Vec3>> records(60000, {3, Vec3{1, 2, 0}});
        writeRecords(dir.path(), records);
    }
    // Counted after the writing store is closed and before the engine exists, so the difference
    // below belongs to the engine.
    const size_t before = threadsNow();
    {
        TestEngine te({.dataDir = dir.path()});
        wireApp(te, {.scenes = false});
        // Called directly, as the scene table's prepare step would be; no scene is opened, so
        // nothing waits for the result before the engine goes.
        StickerController::prepareBook(*te);
        EXPECT_GT(threadsNow(), before) << "the book is read off the frame thread";
    }
    // The engine was destroyed at the end of the block. An equal count right after it means that
    // its destruction waited for the reader to finish.
    EXPECT_EQ(threadsNow(), before) << "no reader outlives the engine";
}

}  // namespace
}  // namespace tl::test
