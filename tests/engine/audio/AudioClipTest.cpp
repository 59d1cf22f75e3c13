/*
 * Tests how clips are timed, decoded, cached and streamed. The length arithmetic is checked alone
 * first, and then against generated WAV files, both with a device and in silent mode. The loading
 * tests follow a path through load() and loadSoon(), which share one result per path, and check
 * that a file that cannot be decoded is reported a single time. Tests that need real mixing are
 * skipped when no device opens.
 */
#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "engine/audio/AudioTestSupport.h"

namespace tl {
namespace {

using test::AudioFixture;
using test::WavFormat;

// The length is the number of whole sample frames divided by the frequency. With 4 bytes to a
// frame, 176403 bytes hold 44100 frames and 3 bytes over, which gives 1.0 s. A frequency of 0
// gives a length of 0 instead of a division by zero.
TEST(AudioClipLength, ComesFromBufferSizeAndFormat) {
    struct Case {
        uint32_t bytes;
        int frequency;
        uint16_t format;
        int channels;
        double seconds;
    };
    const Case cases[] = {
        {176400, 44100, AUDIO_S16SYS, 2, 1.0},  // 2 bytes x 2 channels
        {44100, 22050, AUDIO_U8, 2, 1.0},       // 1 byte x 2 channels
        {352800, 44100, AUDIO_F32SYS, 2, 1.0},  // 4 bytes x 2 channels
        {176403, 44100, AUDIO_S16SYS, 2, 1.0},  // bytes of a torn last frame do not count
        {0, 44100, AUDIO_S16SYS, 2, 0.0},      {1000, 0, AUDIO_S16SYS, 2, 0.0},  // a closed device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bytes << " bytes at " << c.frequency << " Hz, " << c.channels << " ch");
        EXPECT_DOUBLE_EQ(AudioClip::secondsOf(c.bytes, c.frequency, c.format, c.channels), c.seconds);
    }
}

// A clip's length is that of its samples whatever their rate, width and channels, both when
// decoded for the mixer (converted to the device's format) and when only timed.
class AudioClipDecodeTest : public AudioFixture, public testing::WithParamInterface<bool> {};

TEST_P(AudioClipDecodeTest, LengthMatchesTheSamplesInTheFile) {
    struct Case {
        const char* name;
        WavFormat format;
        uint32_t frames;
        double seconds;
    };
    // The seconds are frames divided by rate. 16538 frames at 11025 Hz are 1.50005 s, which is one
    // reason for the tolerance below.
    const Case cases[] = {
        {"audio/a", {44100, 2, 16}, 44100, 1.0},
        {"audio/b", {22050, 1, 16}, 11025, 0.5},
        {"audio/c", {11025, 1, 8}, 16538, 1.5},
        {"audio/d", {48000, 2, 16}, 12000, 0.25},
    };
    for (const Case& c : cases) addWav(c.name, c.format, c.frames);
    // The parameter chooses silent mode, so each file is both decoded for the mixer and merely
    // timed.
    AudioSystem& audio = openAudio(/*silent=*/GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = audio.load(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->path(), c.name);
        EXPECT_NEAR(clip->length(), c.seconds, 0.002);
        // Compared with audible() and not with the parameter, so the Device run also holds on a
        // machine where no device could be opened.
        EXPECT_EQ(clip->chunk() != nullptr, audio.audible());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioClipDecodeTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Silent" : "Device"; });

class AudioLoadTest : public AudioFixture {};

TEST_F(AudioLoadTest, ClipIsDecodedOncePerPath) {
    addWav("audio/fx/correct", {}, 2205);
    addWav("audio/fx/wrong", {}, 4410);
    AudioSystem& audio = openAudio();
    auto first = audio.load("audio/fx/correct");
    ASSERT_NE(first, nullptr);
    // The same pointer comes back, not an equal copy.
    EXPECT_EQ(audio.load("audio/fx/correct"), first);
    auto other = audio.load("audio/fx/wrong");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(first->path(), "audio/fx/correct");
    EXPECT_EQ(other->path(), "audio/fx/wrong");
}

// A clip asked for soon is decoded on the engine's worker, once: load() meanwhile waits for that
// decode, a file that does not decode is reported once, on the thread that owns the log, and
// without a device the answer is there at once.
TEST_F(AudioLoadTest, SoonDecodesOnTheWorkerOnceAndReportsAFailureOnce) {
    addWav("audio/fx/pop", {22050, 1, 16}, 2205);
    addWav("audio/fx/ding", {44100, 2, 16}, 4410);
    std::ofstream(te.assetsDir() / "audio/fx/torn.wav") << "RIFF....WAVEfmt not a wave at all";
    // The torn file was written straight to disk, so the assets are indexed again for it to be
    // found.
    te.reindexAssets();
    AudioSystem& audio = openAudio();
    if (!audio.audible()) GTEST_SKIP() << "no audio device, not even the dummy one";
    // Waiting for zero seconds asks whether the result is there without blocking.
    const auto ready = [](const auto& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };

    auto pop = audio.loadSoon("audio/fx/pop");
    // Asked for a second time before the first result is collected: both must end with the same
    // clip that load() returns.
    auto popAgain = audio.loadSoon("audio/fx/pop");
    const auto loaded = audio.load("audio/fx/pop");  // waits for the worker's decode
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->chunk(), nullptr);
    EXPECT_EQ(pop.get(), loaded);
    EXPECT_EQ(popAgain.get(), loaded) << "decoded twice";
    EXPECT_TRUE(ready(audio.loadSoon("audio/fx/pop"))) << "a decoded clip is there at once";
    EXPECT_EQ(audio.loadSoon("audio/fx/pop").get(), loaded);

    auto ding = audio.loadSoon("audio/fx/ding");
    // After draining, the decode must be complete, so the check below needs no waiting.
    te->workers().drain();
    ASSERT_TRUE(ready(ding));
    ASSERT_NE(ding.get(), nullptr);
    EXPECT_NEAR(ding.get()->length(), 0.1, 0.002);

    auto missing = audio.loadSoon("audio/fx/nothing");
    // Ready without draining the workers: a path with no file has nothing to decode.
    ASSERT_TRUE(ready(missing));
    EXPECT_EQ(missing.get(), nullptr);

    auto torn = audio.loadSoon("audio/fx/torn");
    te->workers().drain();
    EXPECT_EQ(torn.get(), nullptr);
    // The order of these checks matters. The worker has finished and failed, but nothing may be
    // logged yet; the line appears only when this thread asks for the clip again, and asking once
    // more does not add another.
    EXPECT_EQ(te.logLines("Could not decode"), 0) << "the worker wrote to the log";
    EXPECT_EQ(audio.loadSoon("audio/fx/torn").get(), nullptr);
    EXPECT_EQ(audio.load("audio/fx/torn"), nullptr);
    EXPECT_EQ(te.logLines("Could not decode"), 1);
}

TEST_F(AudioLoadTest, SoonWithoutADeviceIsAtOnce) {
    addWav("audio/fx/pop", {22050, 1, 16}, 2205);
    AudioSystem& audio = openAudio(/*silent=*/true);
    auto pop = audio.loadSoon("audio/fx/pop");
    // Nothing is drained first, so the result has to be ready when loadSoon() returns. The clip
    // still has its length: 2205 frames at 22050 Hz are 0.1 s.
    ASSERT_EQ(pop.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    ASSERT_NE(pop.get(), nullptr);
    EXPECT_NEAR(pop.get()->length(), 0.1, 0.002);
    EXPECT_EQ(pop.get(), audio.load("audio/fx/pop"));
}

// Music is streamed from its file while it plays: nothing decoded up front, the same length,
// and a looping source keeps it going until stopped.
TEST_F(AudioLoadTest, MusicStreamsWithItsLengthAndPlaysOnTheMusicStream) {
    addWav("audio/music/theme", {22050, 2, 16}, 44100);
    addWav("audio/fx/pop", {22050, 1, 16}, 2205);
    AudioSystem& audio = openAudio();
    if (!audio.audible()) GTEST_SKIP() << "no audio device, not even the dummy one";
    auto music = audio.load("audio/music/theme");
    ASSERT_NE(music, nullptr);
    // A streamed clip has music() and no chunk(), and an effect has the reverse.
    EXPECT_NE(music->music(), nullptr);
    EXPECT_EQ(music->chunk(), nullptr);
    EXPECT_NEAR(music->length(), 2.0, 0.01);
    auto pop = audio.load("audio/fx/pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->music(), nullptr) << "effects are decoded whole";
    EXPECT_NE(pop->chunk(), nullptr);

    auto channel = audio.claimChannel();
    ASSERT_NE(channel, nullptr);
    channel->play(*music, /*loop=*/true, 0.5f);
    EXPECT_TRUE(channel->mixing());
    // Passing -1 reads the volume without changing it. The clip's 0.5 becomes half of the mixer's
    // maximum.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    channel->setVolume(1.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    channel->stop();
    EXPECT_FALSE(channel->mixing());
    // Asks the mixer itself, so the music has really stopped and the channel has not merely
    // forgotten it.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioLoadTest, MissingAssetIsNullWithoutComplaint) {
    addWav("audio/here", {}, 100);
    te.writeAsset("audio/notes.txt", "not a sound");
    AudioSystem& audio = openAudio();
    // Anything logged while opening the audio is dropped, so the log stays empty only if the loads
    // below are silent.
    te->log().clear();
    EXPECT_EQ(audio.load("audio/nowhere"), nullptr);
    EXPECT_EQ(audio.load("audio/nowhere"), nullptr);
    EXPECT_EQ(audio.load("audio/notes"), nullptr) << "only .wav and .ogg are sounds";
    EXPECT_TRUE(te->log().lines().empty());
}

TEST_F(AudioLoadTest, UndecodableFileIsNullAndReportedOnce) {
    te.writeAsset("audio/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    AudioSystem& audio = openAudio();
    te->log().clear();
    EXPECT_EQ(audio.load("audio/broken"), nullptr);
    EXPECT_EQ(audio.load("audio/broken"), nullptr);
    // The failure is remembered: the second load gives null again without a second line, and the
    // line names the clip.
    ASSERT_EQ(te->log().lines().size(), 1u);
    EXPECT_NE(te->log().lines()[0].find("broken"), std::string::npos);
}

}  // namespace
}  // namespace tl
