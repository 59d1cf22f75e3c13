#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/HttpFetch.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"

namespace tl {

class Log;
struct Feed;

// The promo's 31 pictures: each comes from its cache file or from a download, is decoded off the
// frame thread (by the ImageDecoder), taken into its slot in a frame with a turn left, and a
// downloaded one is kept in the cache as PNG.
class PromoImages {
  public:
    static constexpr int kImages = 31;
    static constexpr int kSlots = 32;  // the last one stays empty
    static constexpr int kTiles = 12;
    // The feed's name key of image k is kImageKeys[k - 1]; image k goes to slot k - 1.
    static const std::array<const char*, kImages> kImageKeys;
    // Decoded pictures a frame takes into their slots; the rest wait for the next frame. Taking
    // one costs the frame next to nothing (its pixels are made), so this only spreads a burst.
    static constexpr int kTakenPerFrame = 16;

    // The slots of the panel's pictures: 0 to 6 its own artwork, then each tile's background
    // and icon in turn.
    static constexpr size_t tileBackground(int tile) { return 7 + 2 * static_cast<size_t>(tile); }
    static constexpr size_t tileIcon(int tile) { return 8 + 2 * static_cast<size_t>(tile); }

    std::array<SurfacePtr, kSlots> UIObj;     // the pictures by slot; empty until loaded
    std::array<std::string, kSlots> AppName;  // per slot, the image's name (an icon's: its app's)
    FetchLimits limits;

    // Where the cache files live, whose section of the feed names the pictures, where failures
    // are written and what decodes them.
    void setUp(Log& log, std::filesystem::path dir, std::string appId, ImageDecoder& decoder);
    void clear();
    // Every one of the 31 pictures is here.
    bool complete() const;

    // The cache file of a picture: app id, name and version made safe for a file name.
    static std::string imageFile(const std::string& appId, const std::string& name,
                                 const std::string& version);

    // Where picture `slot` + 1 of `feed` comes from; records its name in AppName. No name: nothing
    // (the slot stays empty). A cached one names its file; else the download address, if any.
    struct Source {
        bool named = false;
        std::string file;  // in the cache folder, with the version of `feed`
        bool cached = false;
        std::optional<std::string> address;
    };
    Source source(const Feed& feed, int slot);

    // The decode of slot `slot` starts: from its cache file, or from a downloaded body that is
    // then kept in the cache (a PNG as it came, anything else encoded as PNG).
    void startCached(int slot, const std::string& file);
    void startDownload(int slot, const std::string& file, std::string body);
    // Whether the slot's decode is done and `frame` has a turn left for it; a true answer uses
    // the turn, and the slot's take must follow.
    bool hasTurn(int slot, long frame);
    // The cached file into its slot; false, with a log line, when it does not decode.
    bool takeCached(int slot);
    // The downloaded body into its slot; the reason when it is no picture within the limits,
    // else empty.
    std::string takeDownload(int slot);

  private:
    ImageDecoder::Result take(int slot);
    void log(const std::string& text) const;

    Log* log_ = nullptr;
    ImageDecoder* decoder_ = nullptr;
    std::filesystem::path dir_;
    std::string appId_;
    std::array<std::shared_ptr<ImageDecoder::Job>, kSlots> pending_;
    std::array<std::string, kSlots> pendingFile_;
    long turnsFrame_ = -1;
    int turnsTaken_ = 0;
};

}  // namespace tl
