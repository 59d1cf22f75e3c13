#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace tl {

class Trace;

// The debug log: free text lines into the trace and into a short tail tests can read (a long
// run keeps only the latest lines in memory), and echoed to stderr as far as asked. The
// diagnostic lines are for developers and tests; a warning is what a user needs to know
// (a store that keeps nothing, a broken install), so a normal run prints only those.
class Log {
  public:
    static constexpr size_t kTailLines = 256;
    enum class Echo { None, Warnings, All };

    explicit Log(Trace& trace) : trace_(trace) {}
    // A diagnostic line: echoed only with Echo::All (--verbose).
    void write(std::string_view text);
    // Something the user should know: echoed unless Echo::None.
    void warn(std::string_view text);
    void setEcho(Echo echo) { echo_ = echo; }
    void setEcho(bool echo) { echo_ = echo ? Echo::All : Echo::None; }
    const std::deque<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

  private:
    Trace& trace_;
    void keep(std::string_view text, bool echo);

    Echo echo_ = Echo::All;
    std::deque<std::string> lines_;
};

}  // namespace tl
