#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tl {

// How long each frame's work took on the wall clock (the engine's steps 1 to 9, without the wait
// for the frame's deadline), for measuring real play. The engine fills it when given one.
class FrameTimes {
  public:
    struct Frame {
        long number = 0;
        double totalMs = 0;     // the whole step
        double changeMs = 0;    // step 1: a scene unloaded and built
        double presentMs = 0;   // step 9: drawing and presenting
        std::string scene;      // the current scene after the step
        double endSeconds = 0;  // when the step ended, on the steady clock (the same for every process)
    };

    void add(Frame f) { frames_.push_back(std::move(f)); }
    const std::vector<Frame>& frames() const { return frames_; }
    // One line a frame: "number total change present scene end" (milliseconds; the end in seconds
    // of the steady clock). False when the file could not be written.
    bool write(const std::filesystem::path& file) const;

  private:
    std::vector<Frame> frames_;
};

}  // namespace tl
