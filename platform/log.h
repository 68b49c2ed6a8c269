// The engine's log and the wider trace of what reaches the outside world (ads, analytics, OS).
// Safe to write from any thread: the sink is called under one mutex, so lines never interleave.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace commando::platform {

enum class Channel {
    Info,   // a log information line
    Error,  // a log error line
    Event,  // an analytics event sent
    Ad,     // a call that reached an ad network
    Os,     // a message passed to the operating system
};

struct TraceLine {
    Channel channel;
    std::string text;
};

class Trace {
  public:
    using Sink = std::function<void(Channel, std::string_view)>;

    void info(std::string_view line) { emit(Channel::Info, line); }
    void error(std::string_view line) { emit(Channel::Error, line); }
    void emit(Channel channel, std::string_view text);

    // Replaces the sink (nullptr: lines are only kept in the capture, if any).
    void set_sink(Sink sink);
    // Keeps every line in memory, for tests.
    void set_capture(bool on);
    std::vector<TraceLine> captured() const;
    void clear_captured();

  private:
    mutable std::mutex mutex_;
    Sink sink_;
    bool capture_ = false;
    std::vector<TraceLine> lines_;
};

std::string_view channel_prefix(Channel c);

}  // namespace commando::platform
