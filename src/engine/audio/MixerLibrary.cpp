#include "engine/audio/MixerLibrary.h"

#include <future>
#include <mutex>

#include "engine/base/Threads.h"

namespace tl {

namespace {

struct Opening {
    std::once_flag started;
    std::shared_future<std::unique_ptr<MixerLibrary>> library;
};

Opening& opening() {
    static Opening o;
    return o;
}

void start(std::launch how) {
    Opening& o = opening();
    std::call_once(o.started, [&] { o.library = std::async(how, openMixer).share(); });
}

}  // namespace

void MixerLibrary::preload() {
    // With one thread it is opened when first asked for.
    start(backgroundThreads() ? std::launch::async : std::launch::deferred);
}

const MixerLibrary* MixerLibrary::get() {
    start(std::launch::deferred);
    return opening().library.get().get();
}

}  // namespace tl
