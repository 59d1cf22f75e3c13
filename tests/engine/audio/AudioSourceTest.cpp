/*
 * Checks AudioSource from both sides: what it reports in game time, and what SDL_mixer is really
 * doing on the channel it holds. The fixture loads two clips and puts one source, speaker, into a
 * scene; tests add more sources when they need company. Time moves only through te.seconds() and
 * te.frames(), while the mixer runs on its own, so tests that ask Mix_Playing() after some work
 * tend to use looping sounds. The last two tests repeat the timing checks with a silent service
 * and with none.
 */
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestSupport.h"

namespace tl {
namespace {

// A one-second tone and a two-second hum, on the dummy device.
class AudioSourceTest : public test::AudioFixture {
  protected:
    // The order matters: the files must exist before the service opens, and the service must be
    // open before audio_ can load them. The source sits under Root, which is why the trace later
    // names it Root/Speaker. One frame is run so that tests begin with a scene already under way.
    AudioSourceTest() {
        addWav("audio/tone", {22050, 1, 16}, 22050);
        addWav("audio/hum", {22050, 1, 16}, 44100);
        openAudio();
        tone = audio_->load("audio/tone");
        hum = audio_->load("audio/hum");
        te.build([&](Scene& s) { speaker = &s.create("Speaker", &s.create("Root")).add<AudioSource>(tone); });
        te.frames(1);
    }

    // Adds to the running scene and runs no frame, so a caller can still set fields such as
    // playOnStart before the source sees its first one.
    AudioSource& addSource(const std::string& name, std::shared_ptr<const AudioClip> clip) {
        return te->scenes().create(name).add<AudioSource>(std::move(clip));
    }
    // Returns copies of the audio events since the trace was last cleared, so a test that counts
    // them clears the trace first.
    std::vector<nlohmann::json> audioEvents() const {
        std::vector<nlohmann::json> out;
        for (const auto& e : te->trace().events())
            if (e["event"] == "audio") out.push_back(e);
        return out;
    }

    std::shared_ptr<const AudioClip> tone, hum;
    AudioSource* speaker = nullptr;
};

TEST_F(AudioSourceTest, EverySourcePlaysOnItsOwnChannel) {
    ASSERT_TRUE(audio_->audible());
    // More sources than the mixer starts with, so the channel count has to grow.
    std::vector<AudioSource*> sources;
    // Looping keeps the sounds going however long the test takes in real time, so a channel found
    // idle below was cut off and did not simply run out.
    for (int i = 0; i < 12; ++i) {
        AudioSource& s = addSource("S" + std::to_string(i), tone);
        s.loop = true;
        s.play();
        sources.push_back(&s);
    }
    std::set<int> channels;
    for (AudioSource* s : sources) {
        EXPECT_GE(s->channel(), 0);
        channels.insert(s->channel());
    }
    // The set drops duplicates, so it is as large as the list only if no two sources share a
    // channel.
    EXPECT_EQ(channels.size(), sources.size());
    for (AudioSource* s : sources) EXPECT_TRUE(Mix_Playing(s->channel())) << "cut by a later source";
    EXPECT_EQ(Mix_GetChunk(sources.front()->channel()), tone->chunk());
}

TEST_F(AudioSourceTest, PlayReplacesWhatTheSourceWasPlaying) {
    speaker->loop = true;
    speaker->play();
    const int channel = speaker->channel();
    speaker->setClip(hum);
    speaker->play();
    EXPECT_EQ(speaker->channel(), channel) << "a source keeps its channel";
    EXPECT_EQ(Mix_GetChunk(channel), hum->chunk());
    EXPECT_TRUE(Mix_Playing(channel));
}

TEST_F(AudioSourceTest, PlayingIsJudgedByGameTime) {
    struct Case {
        bool loop;
        double after;
        bool playing;
    };
    // The tone lasts 1.0 s: still playing at 0.9, over at 1.1, while a looping one has no end. A
    // new source for each case keeps one start time from leaking into the next.
    const Case cases[] = {{false, 0.5, true}, {false, 0.9, true}, {false, 1.1, false}, {true, 5.0, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " after " << c.after << " s");
        AudioSource& s = addSource("T" + std::to_string(n++), tone);
        s.loop = c.loop;
        EXPECT_FALSE(s.isPlaying());
        s.play();
        EXPECT_TRUE(s.isPlaying());
        te.seconds(c.after);
        EXPECT_EQ(s.isPlaying(), c.playing);
        // For the case that has already run out, this also checks that stopping a finished source
        // does no harm.
        s.stop();
        EXPECT_FALSE(s.isPlaying());
    }
}

TEST_F(AudioSourceTest, PlayAgainStartsFromTheBeginning) {
    speaker->play();
    te.seconds(0.6);
    // Restarts at 0.6 s, so the end moves from 1.0 s to 1.6 s. The checks fall at 1.2 s, still
    // playing, and at 1.7 s, finished.
    speaker->play();
    te.seconds(0.6);
    EXPECT_TRUE(speaker->isPlaying()) << "1.2 s after the first play, 0.6 s after the second";
    te.seconds(0.5);
    EXPECT_FALSE(speaker->isPlaying());
}

TEST_F(AudioSourceTest, PlayStopAndVolumeAreTraced) {
    te->trace().clear();
    speaker->play();
    speaker->setVolume(0.25f);
    speaker->stop();
    speaker->setClip(nullptr);
    speaker->play();  // nothing to play: falls silent
    const auto events = audioEvents();
    // Must stop the test on a mismatch, because the loop below uses the event count to index
    // expected. Later events still show 0.25: neither stopping nor dropping the clip resets the
    // volume.
    ASSERT_EQ(events.size(), 4u);
    const struct {
        const char* action;
        nlohmann::json clip;
        double volume;
    } expected[] = {{"play", "audio/tone", 1.0},
                    {"volume", "audio/tone", 0.25},
                    {"stop", "audio/tone", 0.25},
                    {"stop", nullptr, 0.25}};
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["source"], "Root/Speaker");
        EXPECT_EQ(events[i]["action"], expected[i].action);
        EXPECT_EQ(events[i]["clip"], expected[i].clip);
        EXPECT_DOUBLE_EQ(events[i]["volume"].get<double>(), expected[i].volume);
    }
}

TEST_F(AudioSourceTest, VolumeIsClampedOntoTheChannel) {
    speaker->play();
    const struct {
        float set;
        // The mixer's scale ends at 128, so 0.5 becomes 64. The negative case comes right after
        // one that leaves 128: Mix_Volume() takes a negative value as a question and changes
        // nothing, so without the clamp to 0 the channel would still be at 128.
        int mixer;
    } cases[] = {{0.5f, 64}, {1.0f, 128}, {0.0f, 0}, {1.5f, 128}, {-0.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        speaker->setVolume(c.set);
        EXPECT_EQ(Mix_Volume(speaker->channel(), -1), c.mixer);
    }
    // A new play keeps the volume the source was given.
    speaker->volume = 0.5f;
    // The field was written directly, without setVolume(), and the channel was last set to 0, so
    // the 64 can only have been carried over by play().
    speaker->play();
    EXPECT_EQ(Mix_Volume(speaker->channel(), -1), 64);
}

TEST_F(AudioSourceTest, DescribeShowsClipAndPlaying) {
    nlohmann::json j;
    speaker->describe(j);
    EXPECT_EQ(j["clip"], "audio/tone");
    EXPECT_EQ(j["playing"], false);
    speaker->play();
    speaker->describe(j);
    EXPECT_EQ(j["playing"], true);
    // Past the end of the 1.0 s tone: the source has to describe itself as finished without anyone
    // calling stop().
    te.seconds(1.2);
    speaker->describe(j);
    EXPECT_EQ(j["playing"], false);
    speaker->setClip(nullptr);
    speaker->describe(j);
    EXPECT_TRUE(j["clip"].is_null());
}

TEST_F(AudioSourceTest, DisablingHaltsAndFreesTheChannel) {
    speaker->loop = true;
    speaker->play();
    const int channel = speaker->channel();
    const int claimed = audio_->device().channelsClaimed();
    // Cleared after play(), so the only event left to count is the stop caused by disabling.
    te->trace().clear();
    speaker->object().setActive(false);
    EXPECT_FALSE(speaker->isPlaying());
    EXPECT_FALSE(Mix_Playing(channel));
    // The channel is given up as well as halted, and at once: no frame runs between setActive()
    // and these checks. After enabling again, play() has to claim a channel anew.
    EXPECT_EQ(speaker->channel(), -1);
    EXPECT_EQ(audio_->device().channelsClaimed(), claimed - 1);
    ASSERT_EQ(audioEvents().size(), 1u);
    EXPECT_EQ(audioEvents()[0]["action"], "stop");

    speaker->object().setActive(true);
    speaker->play();
    EXPECT_TRUE(speaker->isPlaying());
    EXPECT_TRUE(Mix_Playing(speaker->channel()));
}

TEST_F(AudioSourceTest, DestroyedSourceGivesItsChannelBack) {
    AudioSource& a = addSource("A", hum);
    a.loop = true;
    a.play();
    // Copied now because the source must not be touched once its object is destroyed.
    const int channel = a.channel();
    const int claimed = audio_->device().channelsClaimed();
    te->scenes().destroy(a.object());
    te.frames(1);
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(audio_->device().channelsClaimed(), claimed - 1);
    AudioSource& b = addSource("B", tone);
    b.play();
    // Getting the same number back shows that the channel really became free for others.
    EXPECT_EQ(b.channel(), channel);
}

TEST_F(AudioSourceTest, PlayOnStartBeginsWithTheFirstFrame) {
    AudioSource& s = addSource("Auto", tone);
    // Set after the source was added but before its first frame, which is when it is acted on.
    s.playOnStart = true;
    EXPECT_FALSE(s.isPlaying());
    te.frames(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(Mix_Playing(s.channel()));
}

TEST_F(AudioSourceTest, PlayWhileDisabledDoesNothing) {
    speaker->setEnabled(false);
    te->log().clear();
    speaker->play();
    EXPECT_FALSE(speaker->isPlaying());
    EXPECT_EQ(speaker->channel(), -1);
    // Playing a disabled source leaves one line in the log, unlike playing a source without a
    // clip, which stays quiet.
    EXPECT_EQ(te->log().lines().size(), 1u);
}

TEST_F(AudioSourceTest, MissingClipPlaysSilently) {
    AudioSource& s = addSource("Ghost", audio_->load("audio/missing"));
    ASSERT_EQ(s.clip, nullptr);
    te->log().clear();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(te->log().lines().empty());
}

TEST_F(AudioSourceTest, CloneKeepsSettingsButNotTheSound) {
    speaker->loop = true;
    speaker->volume = 0.5f;
    speaker->play();
    SceneObject& copy = te->scenes().instantiate(speaker->object());
    auto* twin = copy.get<AudioSource>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->clip, tone);
    EXPECT_TRUE(twin->loop);
    EXPECT_FLOAT_EQ(twin->volume, 0.5f);
    EXPECT_FALSE(twin->isPlaying());
    // The channel must not be copied along: two sources holding one number would cut each other
    // off and both give it back.
    EXPECT_EQ(twin->channel(), -1);
    twin->play();
    EXPECT_NE(twin->channel(), speaker->channel());
}

// Without a device, or without the service at all, sources keep the same timing.
class SilentAudioTest : public test::AudioFixture {};

TEST_F(SilentAudioTest, SourcesTimeClipsWithoutADevice) {
    addWav("audio/tone", {22050, 1, 16}, 22050);
    AudioSystem& audio = openAudio(/*silent=*/true);
    EXPECT_FALSE(audio.audible());
    // Built from a path and a length alone, with no file or samples behind it, which is enough for
    // timing.
    const auto fake = std::make_shared<const AudioClip>("audio/made-up", 0.5);
    AudioSource* loaded = nullptr;
    AudioSource* made = nullptr;
    te.build([&](Scene& s) {
        loaded = &s.create("A").add<AudioSource>(audio.load("audio/tone"));
        made = &s.create("B").add<AudioSource>(fake);
    });
    loaded->play();
    made->play();
    EXPECT_EQ(loaded->channel(), -1);
    // At 0.7 s the 0.5 s clip is over and the 1.0 s tone is not; the next step reaches 1.1 s and
    // ends the tone too.
    te.seconds(0.7);
    EXPECT_TRUE(loaded->isPlaying());
    EXPECT_FALSE(made->isPlaying());
    te.seconds(0.4);
    EXPECT_FALSE(loaded->isPlaying());
}

// openAudio() is never called here, so the engine has no audio service and the clip has to be made
// by hand. It lasts 1.0 s and is checked at 0.5 s and 1.1 s.
TEST_F(SilentAudioTest, SourcesWorkWithoutTheService) {
    AudioSource* s = nullptr;
    te.build([&](Scene& scene) {
        s = &scene.create("A").add<AudioSource>(std::make_shared<const AudioClip>("audio/x", 1.0));
    });
    s->play();
    te.seconds(0.5);
    EXPECT_TRUE(s->isPlaying());
    te.seconds(0.6);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace tl
