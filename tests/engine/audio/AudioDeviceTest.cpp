#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioTestSupport.h"
#include "support/TempDir.h"

namespace tl {
namespace {

// Points SDL at a driver that does not exist, as on a machine without a sound card, and puts
// the environment back afterwards.
class NoSoundCard {
  public:
    // nullptr: no driver named at all, SDL chooses.
    explicit NoSoundCard(const char* driver = "no-such-card") {
        if (const char* v = SDL_getenv("SDL_AUDIODRIVER")) saved_ = v;
        if (driver)
            SDL_setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    ~NoSoundCard() {
        if (saved_)
            SDL_setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

  private:
    std::optional<std::string> saved_;
};

class AudioDeviceTest : public test::AudioFixture {};

TEST_F(AudioDeviceTest, FallsBackToTheDummyDriverAndSaysSoOnce) {
    addWav("audio/tone", {}, 22050);
    NoSoundCard noCard;
    te->log().clear();
    AudioSystem& audio = openAudio();
    ASSERT_TRUE(audio.audible());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    ASSERT_EQ(te->log().lines().size(), 1u);
    EXPECT_NE(te->log().lines()[0].find("dummy"), std::string::npos);
    auto clip = audio.load("audio/tone");
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->chunk(), nullptr);
    EXPECT_NEAR(clip->length(), 1.0, 0.002);
}

TEST_F(AudioDeviceTest, EnginesShareTheOpenDevice) {
    AudioSystem& first = openAudio();
    test::TestEngine other({.fixedClock = true, .assets = te.assetsDir()});
    auto second = AudioSystem::open(*other);
    EXPECT_EQ(&first.device(), &second->device());
    auto a = first.claimChannel();
    auto b = second->claimChannel();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->id(), b->id()) << "two engines must not play over each other's channels";
    EXPECT_TRUE(other->log().lines().empty());
}

TEST(SoundCards, OnlyAPlayingDeviceNodeCountsAsACard) {
    struct Case {
        const char* what;
        std::vector<std::string> nodes;  // empty names: no folder at all
        bool card;
    };
    const Case cases[] = {
        {"no folder", {""}, false},
        {"an empty folder", {}, false},
        {"a mixer and a microphone only", {"controlC0", "pcmC0D0c", "timer", "seq"}, false},
        {"a card that plays", {"controlC0", "pcmC0D0c", "pcmC0D0p"}, true},
        {"a second card that plays", {"controlC1", "pcmC1D3p"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::filesystem::path folder = dir.path() / "snd";
        if (c.nodes.size() == 1 && c.nodes[0].empty()) {
            folder = dir.path() / "missing";
        } else {
            std::filesystem::create_directories(folder);
            for (const std::string& n : c.nodes) std::ofstream(folder / n) << "";
        }
        EXPECT_EQ(AudioDevice::hasSoundCard(folder), c.card);
    }
}

// Without a sound card the drivers that need one are not started (ALSA would be started, fail,
// and make the fallback wait for its hotplug thread): the device opens on the dummy driver, or a
// sound server where one runs, at the first try, and it plays.
TEST(SoundCards, WithoutOneTheFirstDriverTriedPlaysSilently) {
    NoSoundCard anyDriver(nullptr);
    test::TempDir dir;
    std::vector<std::string> lines;
    auto device =
        AudioDevice::acquire([&](std::string_view s) { lines.emplace_back(s); }, dir.path() / "snd");
    ASSERT_TRUE(device->isOpen());
    const std::string driver = SDL_GetCurrentAudioDriver();
    EXPECT_TRUE(driver == "dummy" || driver == "pulseaudio" || driver == "pipewire") << driver;
    if (driver == "dummy") {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "No sound device (no sound card found): using the dummy audio driver")
            << "the fallback after a failed driver was taken";
    }

    // A twentieth of a second of quiet sound is mixed and finishes: play goes on, unheard.
    std::vector<Uint8> pcm(static_cast<size_t>(device->format().frequency / 20 * 4), 0);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
    ASSERT_NE(chunk, nullptr);
    const int channel = device->claimChannel();
    ASSERT_GE(channel, 0);
    ASSERT_EQ(Mix_PlayChannel(channel, chunk, 0), channel);
    for (int i = 0; i < 500 && Mix_Playing(channel); ++i) SDL_Delay(10);
    EXPECT_EQ(Mix_Playing(channel), 0) << "the mixer never played it through";
    device->releaseChannel(channel);
    Mix_FreeChunk(chunk);
}

TEST(SilentAudioDevice, HandsOutNoChannels) {
    AudioDevice silent;
    EXPECT_FALSE(silent.isOpen());
    EXPECT_EQ(silent.claimChannel(), -1);
}

}  // namespace
}  // namespace tl
