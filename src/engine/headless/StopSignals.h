#pragma once

// SIGINT and SIGTERM stopping a headless run, on the platforms that have them (the desktop's in
// engine/platform/StopSignals.cpp; the page has none).
namespace tl::stopSignals {

// Once, before SDL starts: a stop signal is noted for the runner to see between frames and lines.
void install();
// The signal that asked the run to stop, or 0.
int received();
// True while the runner blocks reading its next line: a signal then ends the process at once,
// since the read would otherwise resume (or report a plain end of input) and the run carry on.
void reading(bool blocked);

}  // namespace tl::stopSignals
