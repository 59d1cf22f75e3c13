/*
 * Turns a sound file into a clip with a length in seconds, choosing one of three ways. With a
 * closed device only the length is worked out, with an open one music is opened for streaming, and
 * other clips are decoded whole into a chunk. Clips that hold mixer data also hold the device,
 * since that data is freed through the mixer.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerLibrary.h"

namespace tl {

void AudioClip::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    mixer().FreeChunk(chunk);
}

void AudioClip::MusicDeleter::operator()(Mix_Music* music) const {
    mixer().FreeMusic(music);
}

AudioClip::AudioClip(std::string path, double length, MusicPtr music,
                     std::shared_ptr<const AudioDevice> device)
    : path_(std::move(path)), length_(length), device_(std::move(device)), music_(std::move(music)) {}

AudioClip::AudioClip(std::string path, double length, ChunkPtr chunk,
                     std::shared_ptr<const AudioDevice> device)
    : path_(std::move(path)), length_(length), device_(std::move(device)), chunk_(std::move(chunk)) {}

// Whole frames divided by the rate: 176400 bytes of 16-bit stereo at 44100 Hz are 4 bytes per
// frame, so 44100 frames or 1.0 s. A partial frame at the end is dropped by the integer division.
double AudioClip::secondsOf(uint32_t bytes, int frequency, uint16_t sampleFormat, int channels) {
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(sampleFormat) / 8) * channels;
    if (bytesPerFrame <= 0 || frequency <= 0) return 0.0;
    return static_cast<double>(bytes / static_cast<uint32_t>(bytesPerFrame)) / frequency;
}

namespace {

// Without a mixer only the WAV header is needed; anything else is kept as a zero-length clip.
std::shared_ptr<const AudioClip> lengthOnly(std::string path, const std::filesystem::path& file) {
    if (file.extension() != ".wav") return std::make_shared<const AudioClip>(std::move(path), 0.0);
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) return nullptr;
    SDL_FreeWAV(buffer);
    return std::make_shared<const AudioClip>(
        std::move(path), AudioClip::secondsOf(bytes, spec.freq, spec.format, spec.channels));
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::decode(std::string path, const std::filesystem::path& file,
                                                   std::shared_ptr<const AudioDevice> device) {
    if (!device || !device->isOpen()) return lengthOnly(std::move(path), file);
    if (streams(path)) {
        // Read as it plays: no seconds of decoding and megabytes of samples at start.
        MusicPtr music(mixer().LoadMUS(file.string().c_str()));
        if (!music) return nullptr;
        // The mixer answers with a negative number when it cannot tell the duration, which becomes
        // a length of 0 here.
        const double length = std::max(0.0, mixer().MusicDuration(music.get()));
        return std::make_shared<const AudioClip>(std::move(path), length, std::move(music),
                                                 std::move(device));
    }
    // The 1 hands the opened file to the mixer, which closes it whether or not decoding works.
    ChunkPtr chunk(mixer().LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1));
    if (!chunk) return nullptr;
    const AudioDevice::Format& f = device->format();
    // The mixer has converted the samples to the device's format, so the length is measured with
    // that format and not the file's.
    const double length = secondsOf(chunk->alen, f.frequency, f.sampleFormat, f.channels);
    return std::make_shared<const AudioClip>(std::move(path), length, std::move(chunk), std::move(device));
}

}  // namespace tl
