#include "app/rewards/StickerController.h"

#include <array>
#include <future>
#include <optional>
#include <string_view>

#include "app/contracts/Messages.h"
#include "app/contracts/SceneNames.h"
#include "app/family/Children.h"
#include "app/rewards/DragScript.h"
#include "app/rewards/StickerOffer.h"
#include "engine/anim/Animator.h"
#include "engine/base/Threads.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

namespace {

// Both keys of a record start so: one pass over the store reads the whole book.
constexpr std::string_view kRecordPrefix = "savedSticker";
constexpr std::string_view kSpriteInfix = "ListNumber";

// The book as read on another thread when the scene was asked for; empty when it could not be.
struct BookPrefetch {
    std::filesystem::path file;  // whose book: each child has one
    Task<std::optional<StickerController::Records>> records;
};

// A record number as the book writes it: decimal, without sign or leading zeros.
std::optional<int> recordNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Ends early, with nothing, when nobody wants the book any more (the engine ends meanwhile).
std::optional<StickerController::Records> readBookFile(const JobContext& job, std::filesystem::path file) {
    StickerController::Records book;
    // The count first: records beyond it may be written meanwhile and are left out.
    const bool counted =
        !job.stopRequested() &&
        PrefStore::scanFile(file, StickerController::kCountKey, [&](const auto& key, const auto& v) {
            if (key == StickerController::kCountKey) book.count = StoreDatabase::asInt(v, 0);
        });
    if (!counted || job.stopRequested()) return std::nullopt;
    const bool read = PrefStore::scanFile(
        file, std::string(kRecordPrefix),
        [&](const auto& key, const auto& v) { StickerController::takeRecordKey(key, v, book); });
    if (!read) return std::nullopt;
    return book;
}

}  // namespace

void StickerController::prepareBook(Engine& engine) {
    if (!backgroundThreads()) return;  // with one thread the book is read when the scene is built
    const PrefStore* prefs = Children::currentPrefs(engine);
    const std::filesystem::path file = prefs ? prefs->file() : std::filesystem::path();
    if (file.empty()) return;
    // Asked for ahead and not used yet: that read stands (what was placed since is read at the
    // visit, one by one), if it is this child's book.
    if (auto* pending = engine.service<BookPrefetch>();
        pending && pending->records.valid() && pending->file == file)
        return;
    // On the engine's workers, which end with the engine: the job has its own connection.
    auto& prefetch = engine.addService(std::make_shared<BookPrefetch>());
    prefetch.file = file;
    prefetch.records = engine.workers().submit(JobPriority::Background, &readBookFile, file);
}

void StickerController::takeRecordKey(const std::string& key,
                                      const std::variant<int64_t, double, std::string>& value,
                                      Records& into) {
    std::string_view rest(key);
    if (rest.substr(0, kRecordPrefix.size()) != kRecordPrefix) return;
    rest.remove_prefix(kRecordPrefix.size());
    int axis = -1;  // x, y, z; or the sprite index
    std::optional<int> n;
    if (rest.substr(0, kSpriteInfix.size()) == kSpriteInfix) {
        n = recordNumber(rest.substr(kSpriteInfix.size()));
    } else if (!rest.empty() && rest.back() >= 'x' && rest.back() <= 'z') {
        axis = rest.back() - 'x';
        n = recordNumber(rest.substr(0, rest.size() - 1));
    }
    if (!n || *n > into.count) return;
    if (into.records.size() < static_cast<size_t>(*n)) into.records.resize(static_cast<size_t>(*n));
    Restored& r = into.records[static_cast<size_t>(*n - 1)];
    // As the single reads: a value of another type reads as the default.
    if (axis < 0) {
        r.sprite = StoreDatabase::asInt(value, 0);
        return;
    }
    const auto* d = std::get_if<double>(&value);
    const float f = d ? static_cast<float>(*d) : 0.0f;
    (axis == 0 ? r.at.x : axis == 1 ? r.at.y : r.at.z) = f;
}

void StickerController::onCreate() {
    claimInstance(*this, Keep::WithScene);
}

void StickerController::onStart() {
    engine().log("stickers started");
    PrefStore* prefs = Children::currentPrefs(engine());
    numberOfStickers = prefs ? prefs->getInt(kCountKey, 0) : 0;
    engine().log(std::to_string(numberOfStickers));
    setupStickersChoices();
    loadSavedSticker();
    if (character) anim = character->get<Animator>();
    if (anim) anim->play(Animator::kIdle);
}

SceneObject& StickerController::copySticker(const Vec3& at, int spriteIndex) {
    SceneObject& copy = engine().scenes().instantiate(*stickerPrefab);
    copy.setPosition(at);
    copy.setLocalScale(Vec3::one());
    if (auto* r = copy.get<SpriteRenderer>()) r->sprite = stickerObjects[static_cast<size_t>(spriteIndex)];
    copy.setActive(true);  // the template itself stays hidden
    return copy;
}

void StickerController::setupStickersChoices() {
    if (!stickerPrefab) return;
    const int n = static_cast<int>(stickerObjects.size());
    // Index 0 is never offered. With fewer than four others to choose from, the draw could never
    // end, so then the book offers only as many as there are.
    const int choices = std::min(4, n - 1);
    if (choices <= 0) return;
    engine().random().seed(engine().clock().seedTicks());
    std::array<int, 4> drawn{};
    for (;;) {
        for (int k = 0; k < choices; ++k) drawn[static_cast<size_t>(k)] = engine().random().range(1, n);
        bool distinct = true;
        for (int a = 0; a < choices; ++a)
            for (int b = a + 1; b < choices; ++b) distinct = distinct && drawn[size_t(a)] != drawn[size_t(b)];
        if (distinct) break;
    }
    std::vector<SceneObject*> offered;
    for (int k = 0; k < choices; ++k) {
        const int index = drawn[static_cast<size_t>(k)];
        SceneObject& s = copySticker(kChoiceSpots[k], index);
        s.setName("sticker" + std::to_string(k + 1));
        if (auto* drag = s.get<DragScript>()) drag->spriteNumber = index;
        // However full the book, the new stickers lie on top of it.
        if (auto* r = s.get<SpriteRenderer>(); r && choiceOrder != 0) r->order = choiceOrder;
        offered.push_back(&s);
    }
    if (offer) offer->offer(offered);
}

StickerController::Records StickerController::readRecords() {
    std::optional<Records> read;
    PrefStore* prefs = Children::currentPrefs(engine());
    if (auto* prefetch = engine().service<BookPrefetch>(); prefetch && prefetch->records.valid()) {
        if (prefs && prefetch->file == prefs->file()) read = prefetch->records.take();  // long done, or soon
        prefetch->records = {};
    }
    Records book = read.value_or(Records{});
    if (!read && prefs) {
        book.count = numberOfStickers;
        prefs->scan(std::string(kRecordPrefix),
                    [&](const auto& key, const auto& v) { takeRecordKey(key, v, book); });
    }
    // Placements made since it was read (by another copy of the game) are read one by one.
    for (int i = book.count + 1; i <= numberOfStickers && prefs; ++i) {
        book.records.resize(static_cast<size_t>(i));
        Restored& r = book.records.back();
        r.sprite = prefs->getInt(spriteKey(i), 0);
        r.at = {prefs->getFloat(positionKey(i, 'x'), 0.0f), prefs->getFloat(positionKey(i, 'y'), 0.0f),
                prefs->getFloat(positionKey(i, 'z'), 0.0f)};
    }
    book.count = std::max(book.count, numberOfStickers);
    return book;
}

void StickerController::loadSavedSticker() {
    if (!stickerPrefab) return;
    if (!Children::currentPrefs(engine())) return;
    const Records book = readRecords();
    const int n = static_cast<int>(stickerObjects.size());
    if (restoredLayer) {
        restoredLayer->reserve(static_cast<size_t>(std::min(numberOfStickers, 1 << 20)));
        // The painted book is kept beside the store, for the next visit.
        const PrefStore* prefs = Children::currentPrefs(engine());
        if (prefs && !prefs->file().empty())
            restoredLayer->cacheFile = prefs->file().parent_path() / kPaintedBookFile;
    }
    int skipped = 0, firstSkipped = 0, firstIndex = 0;
    for (int i = 1; i <= numberOfStickers; ++i) {
        // A missing record reads as sprite 0 at the origin.
        const Restored r = static_cast<size_t>(i) <= book.records.size()
                               ? book.records[static_cast<size_t>(i - 1)]
                               : Restored{};
        if (r.sprite < 0 || r.sprite >= n) {
            if (skipped++ == 0) {
                firstSkipped = i;
                firstIndex = r.sprite;
            }
            continue;
        }
        if (!restoredLayer) {
            SceneObject& s = copySticker(r.at, r.sprite);
            if (auto* drag = s.get<DragScript>()) drag->draggable = false;
            continue;
        }
        restoredLayer->add(stickerObjects[static_cast<size_t>(r.sprite)], restoredRect(r));
        restored_.push_back(r);
    }
    // One line for the whole book, however many records point past the sticker list.
    if (skipped > 0)
        engine().log("skipped " + std::to_string(skipped) +
                     " saved sticker(s) with no picture (first: record " + std::to_string(firstSkipped) +
                     ", sprite index " + std::to_string(firstIndex) + ")");
}

WorldRect StickerController::restoredRect(const Restored& r) const {
    // Where and as large as a copy of the template would be drawn.
    const SpriteRenderer* look = stickerPrefab ? stickerPrefab->get<SpriteRenderer>() : nullptr;
    const auto [w, h] = SpriteRenderer::sizeFor(stickerObjects[static_cast<size_t>(r.sprite)],
                                                look ? look->width : 0.0f, look ? look->height : 0.0f);
    return {r.at.x - w / 2, r.at.y - h / 2, r.at.x + w / 2, r.at.y + h / 2};
}

void StickerController::describeCopies(const CopyVisit& visit) const {
    if (!stickerPrefab) return;
    for (const Restored& r : restored_) {
        const SpriteRef& sprite = stickerObjects[static_cast<size_t>(r.sprite)];
        visit(*stickerPrefab, r.at,
              {{"sprite", sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr)}});
    }
}

void StickerController::newSaveSticker(SceneObject& sticker) {
    const auto* drag = sticker.get<DragScript>();
    const int index = drag ? drag->spriteNumber : 0;
    engine().log(std::to_string(index));
    const Vec3 at = sticker.position();
    int n = numberOfStickers + 1;
    // The count and the record it points at are written together or not at all. The number is
    // claimed from the count as it stands inside the transaction, which holds the store's write
    // lock: another copy of the game on the same data may have placed stickers since this visit
    // began, and its records must not be written over.
    bool saved = false;
    if (PrefStore* prefs = Children::currentPrefs(engine())) {
        saved = prefs->transaction([&] {
            n = prefs->getInt(kCountKey, 0) + 1;
            prefs->setInt(kCountKey, n);
            prefs->setInt(spriteKey(n), index);
            prefs->setFloat(positionKey(n, 'x'), at.x);
            prefs->setFloat(positionKey(n, 'y'), at.y);
            prefs->setFloat(positionKey(n, 'z'), at.z);
        });
    }
    if (saved) {
        numberOfStickers = n;
        // The next visit restores it: its painted book gets it now.
        if (restoredLayer && index >= 0 && index < static_cast<int>(stickerObjects.size()))
            restoredLayer->addForNextTime(stickerObjects[static_cast<size_t>(index)],
                                          restoredRect({index, at}));
    } else {
        engine().warn("sticker not saved");
    }
    if (sheet) sheet->setActive(false);
    if (offer) offer->placed(sticker);
    engine().bus().publish(this, msg::OnParticle, at);
    engine().bus().publish(this, msg::OnCorrect, 1);
    if (anim) anim->play("Yes");
    startRoutine(IdleStats());
}

void StickerController::pickUp(SceneObject& sticker) {
    if (offer) offer->pickedUp(sticker);
}

Routine StickerController::IdleStats() {
    co_await waitSeconds(3);
    engine().scenes().load(scene::LevelScreen);
}

}  // namespace tl
