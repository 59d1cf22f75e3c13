/*
 * Gives the game one voice: bus messages for questions, phrases, flash cards and single clips all
 * end in playClip() on the object's one AudioSource. A question is split into parts that
 * playQuestion() says one after another as a routine, while a praise or consolation phrase may
 * first have to wait for its decode in sayWhenDecoded(). clipsAsked_ links these paths: it grows
 * with each request, so a waiting phrase can tell that something newer has taken the voice.
 */
#include "app/question/QuestionAudioManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace tl {

namespace {

std::string lower(std::string s) {
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

struct Subscription {
    const char* type;
    Handler (*make)(QuestionAudioManager*);
};

// Subscribed in this order when created.
constexpr Subscription kSubscriptions[] = {
    {msg::QuestionAudio,
     [](QuestionAudioManager* m) { return Handler::of<&QuestionAudioManager::OnPlayQuestion>(m); }},
    {msg::NegativeAudio,
     [](QuestionAudioManager* m) { return Handler::of<&QuestionAudioManager::OnNegativeAudio>(m); }},
    {msg::PositiveAudio,
     [](QuestionAudioManager* m) { return Handler::of<&QuestionAudioManager::OnPositiveAudio>(m); }},
    {msg::FlashCard,
     [](QuestionAudioManager* m) { return Handler::of<&QuestionAudioManager::OnFlashCardGame>(m); }},
    {msg::OnSingleAudio,
     [](QuestionAudioManager* m) { return Handler::of<&QuestionAudioManager::OnSingleAudio>(m); }},
};

}  // namespace

void QuestionAudioManager::onCreate() {
    audioPlayer = object().get<AudioSource>();
    for (const auto& s : kSubscriptions) subscribe(s.type, s.make(this));
}

ClipRef QuestionAudioManager::load(const std::string& path) const {
    AudioSystem* audio = engine().service<AudioSystem>();
    return audio ? audio->load(path) : nullptr;
}

void QuestionAudioManager::playClip(const ClipRef& clip) {
    if (!audioPlayer) return;
    // Counted before the clip is set, and for a null clip too, so any playback through here
    // cancels a phrase still being decoded.
    ++clipsAsked_;
    audioPlayer->setClip(clip);
    audioPlayer->play();
}

const ClipRef& QuestionAudioManager::part(int k) const {
    // The function returns a reference, so the empty clip for an out-of-range k must outlive the
    // call.
    static const ClipRef none;
    switch (k) {
        case 1:
            return questionPart1;
        case 2:
            return questionPart2;
        case 3:
            return questionPart3;
        case 4:
            return questionPart4;
        case 5:
            return questionPart5;
        default:
            return none;
    }
}

void QuestionAudioManager::OnPlayQuestion(const BusMessage& message) {
    const StringPair data = message.asPair();
    const GameInfo* game = gameByStart(data[0]);
    if (!game) return;
    // The row's clips in order; a folder part takes the item's own clip.
    std::array<std::string, 3> paths;
    for (size_t k = 0; k < paths.size(); ++k) {
        const char* part = game->spoken[k];
        if (!part) continue;
        paths[k] = part;
        // A part ending in a slash is a folder: with the item "Red", a part "x/" becomes "x/red".
        // A part without the slash is used as it stands, and a null one leaves its path empty.
        if (paths[k].ends_with('/')) paths[k] += lower(data[1]);
    }
    questionPart1 = paths[0].empty() ? nullptr : load(paths[0]);
    questionPart2 = paths[1].empty() ? nullptr : load(paths[1]);
    questionPart3 = paths[2].empty() ? nullptr : load(paths[2]);
    questionPart4 = nullptr;
    questionPart5 = nullptr;
    startRoutine(playQuestion());
}

Routine QuestionAudioManager::playQuestion() {
    for (int k = 1; k <= 5; ++k) {
        // Read the parts as they are now: a new question may have replaced them meanwhile.
        const ClipRef current = part(k);
        playClip(current);
        // With parts 1 and 2 set, part 1 plays, its length is waited out, part 2 plays, and the
        // empty part 3 ends the routine. A gap therefore ends the question even if a later part is
        // set. The test for 5 comes first, so part 6 is not asked for.
        if (k == 5 || !current || !part(k + 1)) co_return;
        co_await waitSeconds(current->length());
    }
}

bool QuestionAudioManager::repeatQuestion() {
    // The parts stay set after a question has been spoken, which is what makes a repeat possible;
    // without a first part there is nothing to repeat.
    if (!questionPart1) return false;
    startRoutine(playQuestion());
    return true;
}

bool QuestionAudioManager::speaking() const {
    return audioPlayer && audioPlayer->isPlaying();
}

void QuestionAudioManager::playRandomPhrase(const std::string& prefix) {
    // The upper bound is left out of the draw, hence the + 1: the numbers run from 1 to kPhrases.
    const int n = engine().random().range(1, kPhrases + 1);
    AudioSystem* audio = engine().service<AudioSystem>();
    if (!audio) return playClip(nullptr);
    // Praise comes in the frame of a tap, which has the reward to start: a phrase not decoded yet
    // is decoded off the frame and said as soon as it is, a frame or two later.
    auto clip = audio->loadSoon(prefix + std::to_string(n));
    // A wait of zero seconds only asks whether the decode is done and does not hold up the frame.
    if (clip.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return playClip(clip.get());
    decoding_ = std::move(clip);
    // Must come before the routine starts, since that notes the count as its own. It also makes an
    // older phrase still waiting give up, so that one never touches the new decoding_.
    ++clipsAsked_;
    startRoutine(sayWhenDecoded());
}

Routine QuestionAudioManager::sayWhenDecoded() {
    const long asked = clipsAsked_;
    co_await until([this, asked] {
        // The count is compared first, so an outdated phrase stops waiting at once. If it noted 5
        // and a question's first part raises the count to 6, the routine wakes and leaves without
        // speaking.
        return clipsAsked_ != asked ||
               decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Something asked for since (the next question, another answer's phrase) has the voice now.
    if (clipsAsked_ != asked) co_return;
    // The decode is known to be done here, so get() does not block. The clip is held in a local
    // before the future is let go.
    const ClipRef clip = decoding_.get();
    decoding_ = {};
    playClip(clip);
}

void QuestionAudioManager::OnPositiveAudio(const BusMessage&) {
    playRandomPhrase("audio/positive/positive-");
}

void QuestionAudioManager::OnNegativeAudio(const BusMessage&) {
    playRandomPhrase("audio/negative/negative-");
}

void QuestionAudioManager::OnFlashCardGame(const BusMessage& message) {
    const StringPair data = message.asPair();
    const std::string& kind = data[0];
    const std::string& name = data[1];
    std::string path;
    if (kind == "SightFlashCardGame" || kind == "SpellingGame")
        path = "audio/dolch/" + name;
    else if (kind == "FlashCardGame")
        path = "audio/objects/" + name;
    else if (kind == "BingoGame")
        path = "audio/questions/bingo";
    // A kind not listed above leaves the path empty and sends a null clip, which still replaces
    // the source's clip and counts as a request.
    playClip(path.empty() ? nullptr : load(path));
}

void QuestionAudioManager::OnSingleAudio(const BusMessage& message) {
    playClip(load("audio/" + message.asString()));
}

}  // namespace tl
