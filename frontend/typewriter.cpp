/*
 * Types a text as a routine that suspends between characters; `reserve_for` prepares the label
 * beforehand.
 */
#include "frontend/typewriter.h"

namespace commando::frontend {

platform::Routine typewriter(platform::SceneObject& self, platform::TextLabel* label, std::string text) {
    std::size_t next = 0;
    while (next != text.size()) {
        if (label) label->text.push_back(text[next]);
        // The wait follows the last character too: 40 characters take about 2 s before the sound
        // stops. An empty text stops it at once.
        co_await platform::wait(kTypingStep);
        ++next;
    }
    if (self.audio) self.audio->stop();
}

void reserve_for(platform::TextLabel* label, std::size_t extra) {
    if (label) label->text.reserve(label->text.size() + extra);
}

}  // namespace commando::frontend
