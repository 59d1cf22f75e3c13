#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// The run's event record: one JSON object per event, each stamped with the frame number and
// the game time. Written as JSON Lines to a file and/or kept in memory for tests.
class Trace {
  public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Callers build the event only when someone listens.
    bool enabled() const { return file_ != nullptr || keep_ || !listeners_.empty(); }
    void emit(std::string_view event, nlohmann::json fields = nlohmann::json::object());

    bool openFile(const std::string& path);
    // True once a line could not be written to the file (a full disk, say).
    bool failed() const { return failed_; }
    void keepInMemory(bool keep) { keep_ = keep; }
    const std::vector<nlohmann::json>& events() const { return events_; }
    void clear() { events_.clear(); }
    void addListener(std::function<void(const nlohmann::json&)> listener) {
        listeners_.push_back(std::move(listener));
    }

    // The frame loop keeps these current.
    void setClock(long frame, double time) {
        frame_ = frame;
        time_ = time;
    }

  private:
    std::FILE* file_ = nullptr;
    bool keep_ = false;
    bool failed_ = false;
    std::vector<nlohmann::json> events_;
    std::vector<std::function<void(const nlohmann::json&)>> listeners_;
    long frame_ = 0;
    double time_ = 0.0;
};

}  // namespace tl
