#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace tl {

class Trace;

// The debug log: free text lines to stderr, into the trace, and into a short tail tests can
// read (a long run keeps only the latest lines in memory).
class Log {
  public:
    static constexpr size_t kTailLines = 256;

    explicit Log(Trace& trace) : trace_(trace) {}
    void write(std::string_view text);
    void setEcho(bool echo) { echo_ = echo; }
    const std::deque<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

  private:
    Trace& trace_;
    bool echo_ = true;
    std::deque<std::string> lines_;
};

}  // namespace tl
