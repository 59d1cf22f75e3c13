#include "engine/audio/MixerLibrary.h"

#include <memory>
#include <mutex>

#include "engine/core/WorkerPool.h"

namespace tl {

namespace {

// Opened once for the process, whichever engine's workers began it: a task left unrun by an
// engine that ended is run by the first get().
struct Opening {
    std::once_flag started, taken;
    Task<std::unique_ptr<MixerLibrary>> task;
    std::unique_ptr<MixerLibrary> library;
};

Opening& opening() {
    static Opening o;
    return o;
}

}  // namespace

void MixerLibrary::preload(WorkerPool& workers) {
    Opening& o = opening();
    std::call_once(o.started, [&] { o.task = workers.submit(JobPriority::Frame, &openMixer); });
}

const MixerLibrary* MixerLibrary::get() {
    Opening& o = opening();
    std::call_once(o.started, [&] { o.task = Task<std::unique_ptr<MixerLibrary>>::ofValue(openMixer()); });
    std::call_once(o.taken, [&] { o.library = o.task.take(); });
    return o.library.get();
}

}  // namespace tl
