// What the platform tells the renderer and the picture cache about itself.

#pragma once

namespace tl {

// Each platform answers in its own source: engine/platform for the desktop, engine/web for the
// browser.

// Whether the window's canvas keeps its pixels from frame to frame (the browser's WebGL canvas,
// when the page asks its context to preserve the drawing buffer). Asked once the renderer is made.
bool canvasKeepsPixels();
// Output pixels a picture moves by at a time: a screen's device pixels per CSS pixel in the
// browser (a tablet's 2), 1 on the desktop.
int motionStepPixels();
// Whether pictures once made may be kept in files of the cache or data directory. Not in the
// browser: what it keeps goes to IndexedDB, which is for what the child saves, not for megabytes
// of pixels made again at the next visit.
bool keepsPictureFiles();
// The fraction of the screen's density the first scene's pictures are made at for its first frame
// (then made again at the full one): less where nothing is kept from one start to the next and
// one thread makes them all (the browser), 1 on the desktop.
float firstFrameDensity();

}  // namespace tl
