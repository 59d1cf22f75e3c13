/*
 * Builds WAV files in memory and writes them into a test engine's assets, and opens the audio
 * service for the fixture. The header is computed from the format and frame count, so a clip's
 * length is known exactly.
 */
#include "engine/audio/AudioTestSupport.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace tl::test {

namespace {

class Bytes {
  public:
    void tag(const char* fourcc) { out_.insert(out_.end(), fourcc, fourcc + 4); }
    void u16(uint32_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    // Lowest byte first, as WAV requires: put(0x1234, 2) appends 0x34, then 0x12.
    void put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    const std::vector<char>& data() const { return out_; }

  private:
    std::vector<char> out_;
};

}  // namespace

void writeWav(const std::filesystem::path& file, const WavFormat& f, uint32_t frames) {
    const uint32_t sampleBytes = static_cast<uint32_t>(f.bits / 8);
    const uint32_t frameBytes = sampleBytes * static_cast<uint32_t>(f.channels);
    const uint32_t dataBytes = frames * frameBytes;
    Bytes b;
    b.tag("RIFF");
    // The size after this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data header,
    // then the samples.
    b.u32(36 + dataBytes);
    b.tag("WAVE");
    b.tag("fmt ");
    b.u32(16);
    b.u16(1);  // PCM
    b.u16(static_cast<uint32_t>(f.channels));
    b.u32(static_cast<uint32_t>(f.rate));
    b.u32(static_cast<uint32_t>(f.rate) * frameBytes);
    b.u16(frameBytes);
    b.u16(static_cast<uint32_t>(f.bits));
    b.tag("data");
    b.u32(dataBytes);
    // At 22050 Hz this is 25 frames, a tone of 441 Hz. The minimum of 1 prevents a division by
    // zero for rates below 880.
    const uint32_t halfPeriod = std::max(1u, static_cast<uint32_t>(f.rate) / 880u);
    for (uint32_t i = 0; i < frames; ++i) {
        const bool high = (i / halfPeriod) % 2 == 0;
        for (int c = 0; c < f.channels; ++c) {
            // Any width but 8 is written as two bytes, so bits must be 8 or 16.
            if (f.bits == 8)
                b.put(high ? 160 : 96, 1);  // unsigned around 128
            else
                b.put(static_cast<uint16_t>(high ? 3000 : -3000), 2);
        }
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(b.data().data(), static_cast<std::streamsize>(b.data().size()));
}

AudioSystem& AudioFixture::openAudio(bool silent) {
    audio_ = &te->addService(silent ? AudioSystem::openSilent(*te) : AudioSystem::open(*te));
    return *audio_;
}

void AudioFixture::addWav(const std::string& assetPath, const WavFormat& format, uint32_t frames) {
    writeWav(te.assetsDir() / (assetPath + ".wav"), format, frames);
    te.reindexAssets();
}

}  // namespace tl::test
