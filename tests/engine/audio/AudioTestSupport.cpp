#include "engine/audio/AudioTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tl::test {

namespace {

class Bytes {
  public:
    void tag(const char* fourcc) { out_.insert(out_.end(), fourcc, fourcc + 4); }
    void u16(uint32_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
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
    const uint32_t halfPeriod = std::max(1u, static_cast<uint32_t>(f.rate) / 880u);
    for (uint32_t i = 0; i < frames; ++i) {
        const bool high = (i / halfPeriod) % 2 == 0;
        for (int c = 0; c < f.channels; ++c) {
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

AudioFixture::AudioFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tapalong-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    root_ = pattern;
    EngineOptions o;
    o.assets = root_;
    o.clock = std::make_shared<FixedClock>(638000000000000000LL);
    o.echoLog = false;
    engine_ = std::make_unique<Engine>(o);
    engine_->trace().keepInMemory(true);
}

AudioFixture::~AudioFixture() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

AudioSystem& AudioFixture::openAudio(bool silent) {
    audio_ = &engine_->addService(silent ? AudioSystem::openSilent(*engine_) : AudioSystem::open(*engine_));
    return *audio_;
}

void AudioFixture::addWav(const std::string& assetPath, const WavFormat& format, uint32_t frames) {
    writeWav(root_ / (assetPath + ".wav"), format, frames);
    engine_->assets().open(root_);
}

void AudioFixture::addFile(const std::string& relativePath, const std::string& bytes) {
    const auto file = root_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    engine_->assets().open(root_);
}

void AudioFixture::build(const std::function<void(Scene&)>& fn) {
    engine_->scenes().add("S", fn);
    engine_->scenes().loadNow("S");
}

void AudioFixture::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine_->step(dt);
}

void AudioFixture::seconds(double s, double dt) {
    const double end = engine_->time() + s - 1e-9;
    while (engine_->time() < end) engine_->step(dt);
}

}  // namespace tl::test
