#include "mission/timer.h"

#include <charconv>
#include <cmath>

#include "mission/catalogue.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::mission {

namespace {

// At least two digits, leading zeros.
void show_two_digits(platform::TextLabel* label, float whole) {
    if (!label) return;
    // A value set from outside may be huge; keep the conversion defined.
    const int value = whole < 1e9f ? static_cast<int>(whole) : 999999999;
    // Written by hand rather than by printf: the timer shows it on every frame.
    char buf[16];
    char* p = buf;
    if (value >= 0 && value < 10) *p++ = '0';
    p = std::to_chars(p, buf + sizeof buf, value).ptr;
    label->text.assign(buf, static_cast<std::size_t>(p - buf));
}

}  // namespace

const platform::ClassInfo& timer::info() {
    static const platform::FieldInfo fields[] = {
        platform::field<&timer::minutes>("minutes"),
        platform::field<&timer::seconds>("seconds"),
        platform::computed_field(
            "Timer", platform::ValueKind::Float,
            [](platform::Behaviour* b, platform::Engine&) -> platform::Value {
                return static_cast<timer*>(b)->Timer();
            },
            [](platform::Behaviour* b, platform::Engine&, const platform::Value& v) {
                static_cast<timer*>(b)->set_Timer(platform::detail::as_float(v));
            }),
    };
    static const platform::ClassInfo ci{"timer", {}, fields};
    return ci;
}

void timer::on_enable() {
    const auto& g = state::of(engine()).gamecontroler;
    const CountdownTimes* listed = countdown_times(engine().scene_name());
    if (!listed) {
        time = kUnlistedCountdown;
        return;
    }
    // The phase by the flags: gun alone is the gun phase, target alone the target phase, neither the
    // enemy phase. With both raised the countdown keeps what it held.
    if (g.gun && !g.target)
        time = listed->gun_phase;
    else if (g.target && !g.gun)
        time = listed->target_phase;
    else if (!g.gun && !g.target)
        time = listed->enemy_phase;
}

void timer::update() {
    // Stands still while frozen and at any rate other than the normal one.
    if (engine().clock().time_scale() != 1.0f) return;
    time -= engine().clock().delta_time();
    if (time > 0) {
        show_two_digits(minutes, std::floor(time / 60.0f));
        show_two_digits(seconds, std::floor(std::fmod(time, 60.0f)));
    } else {
        state::of(engine()).gamecontroler.looselvl = true;
    }
}

}  // namespace commando::mission
