#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tl {

class Trace;

// The debug log: free text lines to stderr, into the trace, and into a list tests can read.
class Log {
  public:
    explicit Log(Trace& trace) : trace_(trace) {}
    void write(std::string_view text);
    void setEcho(bool echo) { echo_ = echo; }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

  private:
    Trace& trace_;
    bool echo_ = true;
    std::vector<std::string> lines_;
};

}  // namespace tl
