#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace tl {

class AudioDevice;

// A decoded sound. Its length comes from the decoded samples, so game logic can wait for a clip
// even when nothing is audible; a clip without a chunk is such a silent one.
class AudioClip {
  public:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    struct MusicDeleter {
        void operator()(Mix_Music* music) const;
    };
    using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

    // The device is kept open for as long as the chunk lives.
    AudioClip(std::string path, double length, ChunkPtr chunk = {},
              std::shared_ptr<const AudioDevice> device = {});
    // A clip streamed from its file while it plays (long music), not decoded up front.
    AudioClip(std::string path, double length, MusicPtr music, std::shared_ptr<const AudioDevice> device);

    // Decodes a file for the device: with the mixer when it is open, otherwise only the length
    // of a WAV is read. Clips under "audio/music/" are streamed instead. nullptr when the file
    // cannot be decoded (SDL_GetError() says why).
    static std::shared_ptr<const AudioClip> decode(std::string path, const std::filesystem::path& file,
                                                   std::shared_ptr<const AudioDevice> device);
    // Seconds held by a buffer of interleaved samples; 0 for an empty format.
    static double secondsOf(uint32_t bytes, int frequency, uint16_t sampleFormat, int channels);

    // The asset path without extension, e.g. "audio/fx/correct".
    const std::string& path() const { return path_; }
    double length() const { return length_; }
    Mix_Chunk* chunk() const { return chunk_.get(); }
    Mix_Music* music() const { return music_.get(); }
    static bool streams(const std::string& path) { return path.rfind("audio/music/", 0) == 0; }

  private:
    std::string path_;
    double length_;
    std::shared_ptr<const AudioDevice> device_;  // declared before the chunk: freed after it
    ChunkPtr chunk_;
    MusicPtr music_;
};

}  // namespace tl
