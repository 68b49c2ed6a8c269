/*
 * Turns button names, level numbers and mission outcomes into analytics event names and logs them
 * through the engine's services. The member operations listed in info() only pass their own engine
 * to static functions, which need no object. Button names are looked up in a table of whole
 * events, level buttons in a table of prefixes, and outcomes take their number from the current
 * scene index. A name or number without an event sends nothing. The state shared here is the
 * instance slot, which awake() fills and instance() reads.
 */
#include "monetisation/FireBaseAnalytics.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/engine.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "state/missions.h"

namespace commando::monetisation {

using platform::Engine;

namespace {

platform::BehaviourRef& instance_slot(Engine& e) {
    return state::of(e).FireBaseAnalytics.instance;
}

// Names are matched exactly, so a key changed here must change wherever it is passed in. The size
// is written out: with fewer than 18 entries the rest would be empty pairs, which send nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kButtons{{
    {"play", "kelto_playbtn"},
    {"more", "kelto_morebtn"},
    {"rate", "kelto_ratebtn"},
    {"exit", "kelto_exitbtn"},
    {"yes", "kelto_exityesbtn"},
    {"no", "kelto_exitnobtn"},
    {"levelback", "kelto_levelbackbtn"},
    {"buy", "kelto_buy_btn"},
    {"storeback", "kelto_storebackbtn"},
    {"storeolay", "kelto_storeplaybtn"},
    {"cashreward", "kelto_rewardedbtncash"},
    {"pausebtn", "kelto_pausebtn"},
    {"resume", "kelto_resumebtn"},
    {"replay", "kelto_replaybtn"},
    {"home", "kelto_homebtn"},
    {"next", "kelto_nextbtn"},
    {"rewardedhealth", "kelto_rewardedbtnhealth"},
    {"skiphealth", "kelto_skipbtnhealth"},
}};

// Event names are a fixed prefix and a number; built in place so that sending allocates nothing.
class EventName {
  public:
    // The prefix is copied without a bounds check, so it must fit the buffer. The longest used
    // here, "kelto_completelvl", has 17 characters and an int adds at most 11, well within 40.
    EventName(std::string_view prefix, int n) {
        std::memcpy(buf_, prefix.data(), prefix.size());
        auto [end, ec] = std::to_chars(buf_ + prefix.size(), buf_ + sizeof buf_, n);
        // to_chars writes no terminator, so the length is taken from where it stopped: "level_"
        // and 17 give 8. If the number did not fit, the name would be the prefix alone.
        len_ = ec == std::errc() ? static_cast<std::size_t>(end - buf_) : prefix.size();
    }
    // Points into this object. A temporary EventName lasts until the end of the full expression,
    // long enough for the send() call it is passed to.
    std::string_view view() const { return {buf_, len_}; }

  private:
    char buf_[40];
    std::size_t len_ = 0;
};

void send(Engine& e, std::string_view name) {
    e.services().analytics().log_event(name);
}

}  // namespace

const platform::ClassInfo& FireBaseAnalytics::info() {
    using S = FireBaseAnalytics;
    static const platform::OpInfo ops[] = {
        platform::op<&S::Button_Click>("Button_Click"),
        platform::op<&S::levelsbuttons>("levelsbuttons"),
        platform::op<&S::levelcompleted>("levelcompleted"),
        platform::op<&S::levelloosed>("levelloosed"),
    };
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("instance"),
    };
    static const platform::ClassInfo ci{"FireBaseAnalytics", ops, fields};
    return ci;
}

void FireBaseAnalytics::awake() {
    instance_slot(engine()) = platform::ref_to(*this);
}

FireBaseAnalytics* FireBaseAnalytics::instance(Engine& engine) {
    return instance_slot(engine).as<FireBaseAnalytics>(engine);
}

std::string_view FireBaseAnalytics::button_event(std::string_view btn_name) {
    for (const auto& [name, event] : kButtons)
        if (name == btn_name) return event;
    // Both this and a found event are views of constant data, so the result does not depend on
    // btn_name staying alive.
    return {};
}

void FireBaseAnalytics::button_click(Engine& engine, std::string_view btn_name) {
    const std::string_view event = button_event(btn_name);
    if (!event.empty()) send(engine, event);
}

// The event a level button (level N is mission N - 1) reports: the prefix its number follows; empty for
// a button that reports none.
constexpr std::string_view kLevelBtn = "kelto_levelbtn", kLevelBtn14 = "kelto__levelbtn", kLevel = "level_";
// Indexed by level - 1: level 14 reports "kelto__levelbtn14", level 17 "level_17", and level 20
// nothing.
constexpr auto kLevelButtonEvents = std::to_array<std::string_view>({
    kLevelBtn, kLevelBtn, kLevelBtn, kLevelBtn,   kLevelBtn,  // 1..5
    kLevelBtn, kLevelBtn, kLevelBtn, kLevelBtn,   kLevelBtn,  // 6..10
    kLevelBtn, kLevelBtn, kLevelBtn, kLevelBtn14, kLevelBtn,  // 11..15
    kLevelBtn, kLevel,    kLevel,    kLevel,      {},         // 16..20
    kLevel,    kLevel,    kLevel,    kLevel,      kLevel,     // 21..25
    {},        {},        {},        {},          {},         // 26..30
    {},        {},        {},        {},          {},         // 31..35
});
// The table's size is deduced from its list, so a changed mission count stops the build here
// instead of letting level_button() read past the end.
static_assert(kLevelButtonEvents.size() == state::kMissionCount);

void FireBaseAnalytics::level_button(Engine& engine, int level) {
    // Levels count from 1; checked before the subtraction, which the lowest int would overflow.
    if (level < 1 || !state::in_catalogue(level - 1)) return;
    const std::string_view prefix = kLevelButtonEvents[static_cast<std::size_t>(level - 1)];
    if (!prefix.empty()) send(engine, EventName(prefix, level).view());
}

void FireBaseAnalytics::level_completed(Engine& engine) {
    // The scene index serves as the level number: in scene 5 mission 4 is checked and
    // "kelto_completelvl5" is sent.
    const int n = engine.scene_index();
    if (state::in_catalogue(n - 1)) send(engine, EventName("kelto_completelvl", n).view());
}

void FireBaseAnalytics::level_lost(Engine& engine) {
    // Read at the time of the call, so the loss must be reported while the lost mission's scene is
    // still the current one.
    const int n = engine.scene_index();
    if (state::in_catalogue(n - 1)) send(engine, EventName("kelto__looselvl", n).view());
}

void FireBaseAnalytics::Button_Click(std::string_view btn_name) {
    button_click(engine(), btn_name);
}
void FireBaseAnalytics::levelsbuttons(int level) {
    level_button(engine(), level);
}
void FireBaseAnalytics::levelcompleted() {
    level_completed(engine());
}
void FireBaseAnalytics::levelloosed() {
    level_lost(engine());
}

}  // namespace commando::monetisation
