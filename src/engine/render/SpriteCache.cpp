// The sprite cache: each picture read once and handed out as a shared sprite, and warmed ahead.

#include "engine/render/SpriteCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

#include "engine/base/CpuShare.h"
#include "engine/render/CachedPicture.h"
#include "engine/render/RenderPlatform.h"
#include "engine/render/SpriteDiskCache.h"
#include "engine/render/SpritePieces.h"

namespace tl {

SpriteCache::SpriteCache(Engine& engine)
    : engine_(engine), fonts_(engine), shared_(std::make_shared<Shared>()) {
    shared_->engine = &engine;
    shared_->density = firstFrameDensity();
    shared_->threads = engine.workers().threads() > 0;
    shared_->making.bands = &engine.workers();
    if (!shared_->threads) shared_->pieces = std::make_shared<SpritePieces>();
    if (keepsPictureFiles() && !engine.options().cacheDir.empty())
        shared_->making.pixelDir = engine.options().cacheDir / "pictures";
    if (!shared_->making.pixelDir.empty())
        shared_->making.drawnBefore = std::make_shared<const std::unordered_map<uint64_t, float>>(
            readDrawnSizes(shared_->making.pixelDir / kDrawnSizes));
}

SpriteCache::~SpriteCache() {
    openLaterGate();
    // The workers write into the futures' shared state; pictures may outlive the cache.
    for (auto& [path, entry] : entries_)
        if (entry.job.valid()) entry.job.wait();
    for (auto& job : shared_->laterJobs) job.wait();
    // The pictures only the cache holds go first: their unfinished jobs join the parked ones.
    entries_.clear();
    for (auto& job : shared_->orphans) job.wait();
    shared_->orphans.clear();
    shared_->engine = nullptr;
    prunePixels(shared_->making.pixelDir, diskBudget_);
    // What this run drew replaces what earlier runs did; the rest is kept.
    if (shared_->making.pixelDir.empty() || shared_->drawnNow.empty()) return;
    auto sizes = *shared_->making.drawnBefore;
    bool changed = false;
    for (const auto& [content, drawn] : shared_->drawnNow) {
        auto [it, added] = sizes.emplace(content, drawn);
        if (!added && std::fabs(it->second - drawn) < 1e-3f) continue;
        it->second = drawn;
        changed = true;
    }
    if (changed) writeDrawnSizes(shared_->making.pixelDir / kDrawnSizes, sizes);
}

SpriteCache& SpriteCache::install(Engine& engine) {
    if (SpriteCache* existing = engine.service<SpriteCache>()) return *existing;
    SpriteCache& cache = engine.addService(std::make_shared<SpriteCache>(engine));
    engine.scenes().setWarmer(&cache);
    return cache;
}

int SpriteCache::decodes() const {
    return shared_->making.decodes->load();
}

void SpriteCache::setSvgDensity(float density) {
    shared_->fullDensity = density;
    shared_->density = shared_->shownOnce ? density : density * firstFrameDensity();
}

float SpriteCache::svgDensity() const {
    return shared_->density;
}

void SpriteCache::setDiskBudget(uintmax_t bytes) {
    diskBudget_ = bytes;
}

void SpriteCache::setWorkerThreads(bool on) {
    shared_->threads = on;
    if (!on && !shared_->pieces) shared_->pieces = std::make_shared<SpritePieces>();
    if (on) shared_->pieces = nullptr;
}

bool SpriteCache::piecewise() const {
    return shared_->pieces != nullptr && !shared_->onDemand;
}

bool SpriteCache::work(double budgetMs) {
    if (!shared_->pieces) return false;
    SpritePieces& pieces = *shared_->pieces;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(budgetMs);
    bool ran = false;
    while (!pieces.tasks.empty() && (!ran || std::chrono::steady_clock::now() < until)) {
        const std::shared_ptr<PieceTask> task = pieces.tasks.front();
        if (!task->done) {
            ran = true;
            task->done = task->step(shared_->making, shared_->density);
        }
        if (task->done) {
            pieces.tasks.pop_front();
            pieces.settle();
        }
    }
    return !pieces.tasks.empty();
}

void SpriteCache::setPixelsOnDemand(bool onDemand) {
    shared_->onDemand = onDemand;
}

bool SpriteCache::drewBefore() const {
    return !shared_->making.drawnBefore->empty();
}

SpriteRef SpriteCache::finish(const std::string& assetPath, Entry& entry, Made made) {
    entry.pending = {};
    entry.job = {};
    if (!made.source) {
        engine_.warn("Cannot decode sprite \"" + assetPath + "\": " + made.error);
        return nullptr;
    }
    const std::string name = std::filesystem::path(assetPath).filename().string();
    const int w = made.source->width, h = made.source->height;
    const uint64_t content = made.source->content;
    auto picture = makeCachedPicture(shared_, std::move(made.source), std::move(made.pixels), made.scale,
                                     made.onDisk, std::move(made.stored));
    entry.sprite = std::make_shared<const Sprite>(Sprite{name, nullptr, w, h, std::move(picture), content});
    return entry.sprite;
}

SpriteRef SpriteCache::get(const std::string& assetPath) {
    if (auto it = entries_.find(assetPath); it != entries_.end()) {
        Entry& e = it->second;
        if (e.pending.valid() && shared_->pieces &&
            e.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            if (const auto task = shared_->pieces->byPath.find(assetPath);
                task != shared_->pieces->byPath.end())
                shared_->pieces->finish(*task->second, shared_->making,
                                        shared_->density);  // asked for before its turn: now
        if (e.job.valid()) e.job.wait();                    // made here if no worker has begun it
        if (e.pending.valid()) return finish(assetPath, e, e.pending.get());
        return e.sprite;
    }
    releaseUnused();
    Entry& e = entries_[assetPath];
    const auto file = engine_.assets().find(assetPath, {".svg", ".png"});
    if (!file) {
        engine_.warn("Sprite \"" + assetPath + "\" is missing");
        return nullptr;
    }
    return finish(assetPath, e,
                  readPicture(shared_->making, assetPath, *file, !shared_->onDemand, shared_->density));
}

void SpriteCache::releaseUnused() {
    // Pictures only the cache still holds belong to a scene that is gone: a new scene asking
    // for its first picture lets them go (the disk cache makes a return cheap).
    std::erase_if(entries_, [](const auto& kv) {
        const Entry& e = kv.second;
        return !e.pending.valid() && e.sprite && e.sprite.use_count() == 1;
    });
    std::erase_if(glyphs_, [](const auto& kv) { return kv.second && kv.second.use_count() == 1; });
}

void SpriteCache::sceneChanged() {
    releaseUnused();
    if (releaseListener_) releaseListener_();
}

SpriteRef SpriteCache::glyph(const std::string& text, SDL_Color color, int pixelHeight) {
    const std::string key = text + '\x1f' + std::to_string(color.r) + ',' + std::to_string(color.g) + ',' +
                            std::to_string(color.b) + ',' + std::to_string(color.a) + '@' +
                            std::to_string(pixelHeight);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    SpriteRef& slot = glyphs_[key];
    TTF_Font* font = text.empty() ? nullptr : fonts_.font(pixelHeight);
    if (!font) return slot;
    SurfacePtr surface = adoptSurface(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    if (surface) slot = std::make_shared<const Sprite>(Sprite{text, surface, surface->w, surface->h});
    return slot;
}

std::vector<std::string> SpriteCache::expand(const std::vector<std::string>& assetPaths) const {
    std::vector<std::string> out;
    for (const std::string& p : assetPaths) {
        if (engine_.assets().contains(p)) {
            out.push_back(p);
        } else {
            auto below = engine_.assets().list(p);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

void SpriteCache::showFirst(const std::vector<std::string>& assetPaths) {
    for (std::string& path : expand(assetPaths)) shownFirst_.insert(std::move(path));
}

void SpriteCache::startShownFirst() {
    auto first = shownFirst_;
    warmInto({first.begin(), first.end()}, true);
    // The scene's own warm skips them, and still hands its other pictures out for later.
    shownFirst_ = std::move(first);
}

void SpriteCache::holdLaterUntilShown() {
    if (shared_->onDemand) return;
    shared_->laterHeld = true;
}

void SpriteCache::shown() {
    openLaterGate();
}

void SpriteCache::firstSceneShown() {
    if (shared_->shownOnce) return;
    shared_->shownOnce = true;
    shared_->density = shared_->fullDensity;
}

void SpriteCache::openLaterGate() {
    shared_->laterHeld = false;
    for (LaterPicture& later : shared_->laterParked)
        shared_->laterJobs.push_back(makeLaterOnWorker(engine_.workers(), shared_->making, std::move(later)));
    shared_->laterParked.clear();
}

std::shared_future<void> SpriteCache::warm(const std::vector<std::string>& assetPaths) {
    return warmInto(assetPaths, false);
}

std::shared_future<void> SpriteCache::warmAhead(const std::vector<std::string>& assetPaths) {
    return warmInto(assetPaths, true);
}

std::shared_future<void> SpriteCache::warmInto(const std::vector<std::string>& assetPaths, bool intoMemory) {
    auto ready = [] {
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    };
    // On demand there is nothing to make ahead: get() reads no more than the size.
    if (shared_->onDemand) return ready();
    struct Job {
        std::string assetPath;
        std::filesystem::path file;
        std::promise<PictureMade> result;
        uintmax_t bytes = 0;
        bool intoMemory = false;
        bool later = false;  // made into the disk cache after every picture was handed out
        std::shared_future<PictureMade> handedOut;  // the result, once its job has read it
    };
    // A scene with pictures shown at once (the first, while the window opens) waits for those
    // alone: its others are read for their sizes and handed out, and made into the disk cache
    // after. Its builder then does not wait for a parent panel's pictures nobody sees yet.
    const bool others = !shownFirst_.empty();
    auto work = std::make_shared<std::vector<Job>>();
    std::vector<std::shared_future<PictureMade>> making;  // pieces: pictures an earlier warm is still making
    for (const std::string& path : expand(assetPaths)) {
        if (const auto it = entries_.find(path); it != entries_.end()) {
            if (shared_->pieces && it->second.pending.valid() &&
                it->second.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                making.push_back(it->second.pending);
            continue;
        }
        auto file = engine_.assets().find(path, {".svg", ".png"});
        if (!file) continue;  // not a picture (a sound in the same preload list, say)
        std::error_code unknown;
        const uintmax_t bytes = std::filesystem::file_size(*file, unknown);
        Job job;
        job.assetPath = path;
        job.file = *file;
        job.bytes = unknown ? 0 : bytes;
        job.intoMemory = intoMemory || shownFirst_.count(path) != 0;
        job.later = others && !job.intoMemory;
        job.handedOut = job.result.get_future().share();
        entries_[path].pending = job.handedOut;
        work->push_back(std::move(job));
    }
    shownFirst_.clear();
    if (work->empty() && making.empty()) return ready();
    // Those shown first, then the biggest files first (a scene's background, which takes longest):
    // the last picture done is then a small one, and the whole list is ready sooner.
    std::stable_sort(work->begin(), work->end(), [](const Job& a, const Job& b) {
        return a.intoMemory != b.intoMemory ? a.intoMemory : a.bytes > b.bytes;
    });
    if (shared_->pieces) {
        // Made a piece at a time between frames (work()); the scene swaps once they are all in.
        SpritePieces& pieces = *shared_->pieces;
        auto batch = std::make_shared<SpritePieces::Batch>();
        batch->waits = std::move(making);
        for (Job& j : *work) {
            batch->waits.push_back(j.handedOut);
            auto task = std::make_shared<PictureInPieces>(j.assetPath, j.file, std::move(j.result));
            pieces.byPath[j.assetPath] = task;
            pieces.tasks.push_back(std::move(task));
        }
        std::shared_future<void> all = batch->done.get_future().share();
        pieces.batches.push_back(std::move(batch));
        return all;
    }
    // A job per picture on the engine's workers, the biggest first; the later ones after them.
    std::erase_if(shared_->laterJobs, [](const Task<void>& t) { return t.ready(); });
    const size_t laters =
        static_cast<size_t>(std::count_if(work->begin(), work->end(), [](const Job& j) { return j.later; }));
    auto count = std::make_shared<WarmCount>(work->size() + laters);
    std::shared_future<void> all = count->done.get_future().share();
    std::vector<LaterPicture> later;
    for (Job& j : *work) {
        WarmPicture picture{j.assetPath, j.file, j.intoMemory, j.later, std::move(j.result), {}, count};
        std::promise<bool> stored;
        if (j.later) picture.stored = stored.get_future().share();
        entries_[j.assetPath].job =
            handOutOnWorker(engine_.workers(), shared_->making, std::move(picture), shared_->density);
        if (j.later) later.push_back(LaterPicture{j.handedOut, std::move(stored), count});
    }
    for (LaterPicture& l : later) {
        if (shared_->laterHeld)
            shared_->laterParked.push_back(std::move(l));
        else
            shared_->laterJobs.push_back(makeLaterOnWorker(engine_.workers(), shared_->making, std::move(l)));
    }
    return all;
}

}  // namespace tl
