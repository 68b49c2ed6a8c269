// Null- and destroy-safe helpers for the scene references that behaviours hold: a scene may leave a
// reference empty, and an object may be gone; the screens then skip it.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene_object.h"

namespace commando::platform {

inline void set_active(SceneObject* o, bool on) {
    if (o && o->alive()) o->set_active(on);
}

inline bool active_self(const SceneObject* o) {
    return o && o->alive() && o->active_self();
}

inline bool effectively_active(const SceneObject* o) {
    return o && o->alive() && o->active_in_hierarchy();
}

// Assigns in place: once the label has held a text this long, refreshing it allocates nothing. The
// comparison is written out: most refreshes are a few digits that have not changed.
inline void set_text(TextLabel* label, std::string_view text) {
    if (!label) return;
    std::string& now = label->text;
    if (now.size() == text.size()) {
        std::size_t i = 0;
        while (i < text.size() && now[i] == text[i])
            ++i;
        if (i == text.size()) return;
    }
    now.assign(text);
}

// The number in decimal, without grouping, and without allocating.
inline void set_number(TextLabel* label, int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    set_text(label, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// set_number for a label refreshed every frame: the digits are written out again only when the number
// moved (the label's text is still compared, so a text changed from elsewhere is put right as before).
class NumberText {
  public:
    void show(TextLabel* label, int64_t n) {
        if (!known_ || n != n_) {
            n_ = n;
            known_ = true;
            len_ = static_cast<std::size_t>(std::to_chars(buf_, buf_ + sizeof buf_, n).ptr - buf_);
        }
        set_text(label, std::string_view(buf_, len_));
    }

  private:
    bool known_ = false;
    int64_t n_ = 0;
    char buf_[24] = {};
    std::size_t len_ = 0;
};

}  // namespace commando::platform
