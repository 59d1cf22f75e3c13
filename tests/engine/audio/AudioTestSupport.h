#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "support/TestSupport.h"

namespace tl::test {

struct WavFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
};

// A PCM WAV with exactly `frames` sample frames of a quiet square wave.
void writeWav(const std::filesystem::path& file, const WavFormat& format, uint32_t frames);

// A test engine whose assets are its scratch folder of clips the test writes itself, the clock
// standing still, with the audio service on the real (in tests: dummy) device or silent.
class AudioFixture : public ::testing::Test {
  protected:
    // Opens the audio service; call once, after the clips the test needs are written.
    AudioSystem& openAudio(bool silent = false);
    // Writes assets/<assetPath>.wav and indexes the assets again.
    void addWav(const std::string& assetPath, const WavFormat& format, uint32_t frames);

    TestEngine te{{.fixedClock = true, .scratchAssets = true}};
    AudioSystem* audio_ = nullptr;
};

}  // namespace tl::test
