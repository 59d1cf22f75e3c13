#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace tl::test {

struct WavFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
};

// A PCM WAV with exactly `frames` sample frames of a quiet square wave.
void writeWav(const std::filesystem::path& file, const WavFormat& format, uint32_t frames);

// An engine whose assets are a scratch folder of clips the test writes itself, with the audio
// service on the real (in tests: dummy) device or silent.
class AudioFixture : public ::testing::Test {
  protected:
    AudioFixture();
    ~AudioFixture() override;

    // Opens the audio service; call once, after the clips the test needs are written.
    AudioSystem& openAudio(bool silent = false);
    // Writes assets/<assetPath>.wav and re-indexes the assets.
    void addWav(const std::string& assetPath, const WavFormat& format, uint32_t frames);
    void addFile(const std::string& relativePath, const std::string& bytes);
    // Builds and switches to a scene.
    void build(const std::function<void(Scene&)>& fn);
    void frames(int n, double dt = 1.0 / 30.0);
    void seconds(double s, double dt = 1.0 / 30.0);

    std::filesystem::path root_;
    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
};

}  // namespace tl::test
