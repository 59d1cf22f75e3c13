#pragma once

namespace tl {

// Whether background work runs beside the frame. False where the process has one thread (the
// browser): there a job handed to a worker runs at once on the caller's thread, so work meant to
// go ahead elsewhere is better done when it is needed. Each platform answers in its own source
// (engine/platform for the desktop, engine/web for the browser).
bool backgroundThreads();

}  // namespace tl
