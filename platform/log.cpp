/*
 * Passes each line to the capture list and to the sink, both guarded by one mutex.
 */
#include "platform/log.h"

namespace commando::platform {

void Trace::emit(Channel channel, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (capture_) lines_.push_back({channel, std::string(text)});
    // The mutex is still held here and is not recursive, so a sink must not call back into the
    // same Trace.
    if (sink_) sink_(channel, text);
}

void Trace::set_sink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Trace::set_capture(bool on) {
    std::lock_guard lock(mutex_);
    // Turning capture off keeps the lines already stored; clear_captured() drops them.
    capture_ = on;
}

std::vector<TraceLine> Trace::captured() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it after the lock is released.
    return lines_;
}

void Trace::clear_captured() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string_view channel_prefix(Channel c) {
    switch (c) {
        case Channel::Info:
            return "log";
        case Channel::Error:
            return "error";
        case Channel::Event:
            return "event";
        case Channel::Ad:
            return "ad";
        case Channel::Os:
            return "os";
    }
    return "log";
}

}  // namespace commando::platform
