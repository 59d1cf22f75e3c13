#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/AudioTestSupport.h"

namespace tl {
namespace {

// Points SDL at a driver that does not exist, as on a machine without a sound card, and puts
// the environment back afterwards.
class NoSoundCard {
  public:
    NoSoundCard() {
        if (const char* v = SDL_getenv("SDL_AUDIODRIVER")) saved_ = v;
        SDL_setenv("SDL_AUDIODRIVER", "no-such-card", 1);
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

TEST(SilentAudioDevice, HandsOutNoChannels) {
    AudioDevice silent;
    EXPECT_FALSE(silent.isOpen());
    EXPECT_EQ(silent.claimChannel(), -1);
}

}  // namespace
}  // namespace tl
