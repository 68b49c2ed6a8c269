// One engine instance runs one game: scene objects, behaviours, the clock, timers and routines,
// the scene loader and the stand-ins for the world outside. Two engines share nothing.
//
// A frame, in this order:
//   0. both clocks advance by dt (scaled by the time scale in force now);
//   1. a scene load asked for during the previous frame takes effect;
//      then the audio and the outside-service stand-ins advance in unscaled time;
//   2. start: each enabled behaviour that has not started yet (queued before this step began);
//   3. per-frame step: each runnable behaviour, in scene order (also at time scale 0);
//   4. delayed calls and routine waits that are due, in the order they fell due; work scheduled
//      during this step runs in a later frame at the earliest;
//   5. end of frame: objects marked for destruction are removed; preference changes are committed.
//
// Lifetime (see platform/scene_object.h for what that means for a held pointer): a scene's objects
// and behaviours are freed when the next scene load takes effect, at the start of a frame, after their
// on_disable()/on_destroy(). An object destroyed during play leaves play at the end of that frame; its
// memory goes with the rest of its scene. Routines and delayed calls end with their object.
// Extensions (ext<T>()) and persistent objects live until the engine ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/app_services.h"
#include "platform/behaviour.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace commando::platform {

class Services;

using SceneBuilder = std::function<void(Engine&)>;
// Runs before a load takes effect; false (with a message) refuses it and keeps the current scene.
using ScenePrepare = std::function<bool(Engine&, std::string& error)>;

class Engine {
  public:
    explicit Engine(PrefStore& prefs, uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void run_frame(double dt);

    // --- scenes
    void register_scene(int build_index, std::string name, SceneBuilder build, ScenePrepare prepare = {});
    bool has_scene(int build_index) const;
    // Takes effect at the start of the next frame. An index with no scene writes an error line then.
    void load_scene(int build_index);
    int scene_index() const { return scene_index_; }
    const std::string& scene_name() const { return scene_name_; }
    bool scene_load_pending() const { return pending_load_ >= 0 || pending_invalid_; }
    // Loads that took effect so far; a reload of the same scene counts, a refused load does not.
    uint64_t scene_loads() const { return scene_loads_; }

    // --- objects
    // Outside of build(), objects are created as part of the scene but get no lifecycle calls;
    // use build() for objects made during play.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    template <class T, class... A>
    T& add(SceneObject& o, A&&... args) {
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *b;
        // The per-frame walk calls T's update() directly through this, one indirect call a behaviour
        // with nothing to look up on the way; a class that keeps Behaviour's empty update() is left out.
        if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
            static_cast<Behaviour&>(ref).step_ = [](Behaviour& x) { static_cast<T&>(x).T::update(); };
        attach(o, std::move(b));
        return ref;
    }
    // Creates objects during play: awake and enable run for the new active objects when fn returns.
    void build(const std::function<void()>& fn);
    void set_active(SceneObject& o, bool on);
    void set_parent(SceneObject& o, SceneObject* parent);
    // Marks the object and its children; they are removed at the end of the frame.
    void destroy(SceneObject& o);
    void dont_destroy_on_load(SceneObject& o);
    SceneObject* resolve(ObjHandle h) const {
        if (h.slot >= slots_.size() || slot_gens_[h.slot] != h.gen) return nullptr;
        SceneObject* o = slots_[h.slot];
        return (o && o->alive_) ? o : nullptr;
    }
    // The first effectively active object with the tag, in scene order. The last few answers are kept
    // while nothing changes (structure_changes), so asking every frame costs a comparison.
    SceneObject* find_with_tag(std::string_view tag) const;
    SceneObject* find_by_name(std::string_view name) const;
    // Every living object, persistent ones first, then the scene's, in scene order.
    const std::vector<SceneObject*>& objects() const { return order_; }
    // Grows with every change of an object's layer.
    uint64_t layer_changes() const { return layer_changes_; }
    // Grows with every button pressed or toggle flipped, however it was pressed (a click, a key, a
    // script's press), so a front end can answer each press.
    uint64_t presses() const { return presses_; }
    void count_press() { ++presses_; }
    // Grows with every change that can change what a lookup finds: an object made, destroyed or
    // released, reparented, activated or deactivated, retagged; a behaviour added, enabled or disabled;
    // the lists rebuilt.
    // A lookup kept with the count it was made at holds while the count stays.
    uint64_t structure_changes() const { return structure_changes_; }

    // --- timers
    void invoke(Behaviour& target, const OpInfo& op, double seconds);
    void start_routine(SceneObject& owner, Routine routine, const char* debug_name);
    void end_routines(const SceneObject& owner);
    std::size_t live_routines() const { return live_routines_; }
    // A live routine as a diagnosis sees it: the debug name it was started with and its owner (null
    // once the owner is gone).
    struct RoutineInfo {
        const char* name;
        const SceneObject* owner;
    };
    // Calls fn(RoutineInfo) for each live routine, in slot order.
    template <class Fn>
    void each_routine(Fn&& fn) const {
        for (const RoutineSlot& r : routines_)
            if (r.handle && !r.kill) fn(RoutineInfo{r.name, resolve(r.owner)});
    }
    std::size_t pending_timers() const { return timers_.size(); }

    // --- services
    GameClock& clock() { return clock_; }
    const GameClock& clock() const { return clock_; }
    // The log and the wider trace of what reaches the outside world (one name: log()).
    Trace& log() { return trace_; }
    PrefStore& prefs() { return prefs_; }
    const PrefStore& prefs() const { return prefs_; }
    AppServices& app() { return app_; }
    Random& rng() { return rng_; }
    Services& services() { return *services_; }
    const Services& services() const { return *services_; }
    void set_paused_audio(bool paused) { audio_paused_ = paused; }
    bool audio_paused() const { return audio_paused_; }

    // Per-engine extensions (the game's state, the shooter kit's world, ...), made on first use, one per
    // type, from the engine when T takes one, else value-initialised; they live as long as the engine
    // and go newest first. The lookup walks the extensions in the order they were made, so the one
    // used most (the game's state) is made first.
    template <class T>
    T& ext() {
        for (auto& e : exts_)
            if (e.key == &ext_key<T>) return *static_cast<T*>(e.raw);
        return make_ext<T>();
    }

    // The extension of type T if it has been made, else null; never makes one (for readers of a const
    // engine, such as a front end's view).
    template <class T>
    T* find_ext() const {
        for (auto& e : exts_)
            if (e.key == &ext_key<T>) return static_cast<T*>(e.raw);
        return nullptr;
    }

    // Called by WaitSeconds.
    void schedule_resume(uint32_t routine_slot, double seconds);

  private:
    // Out of line, so that the lookup above, asked many times a frame, is inlined where it is asked.
    template <class T>
    [[gnu::noinline]] T& make_ext() {
        auto p = std::make_unique<ExtHolder<T>>(*this);
        T& ref = p->value;
        exts_.push_back(Ext{&ext_key<T>, std::unique_ptr<ExtBase>(std::move(p)), &ref});
        return ref;
    }

    // One address per T, the extensions' lookup key.
    template <class T>
    static constexpr char ext_key = 0;

    friend class SceneObject;
    friend class Behaviour;
    friend class Services;  // its stand-ins raise frame_work_ when a result is on its way
    struct Timer {
        double due;
        uint64_t seq;
        ObjHandle owner;
        Behaviour* target;
        void (*call)(Behaviour&, const Arg&);
        uint32_t routine_slot;
        uint32_t routine_gen;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        ObjHandle owner;
        uint32_t gen = 0;
        bool running = false;
        bool kill = false;
        const char* name = "";
    };
    struct ExtBase {
        virtual ~ExtBase() = default;
    };
    template <class T>
    struct ExtHolder : ExtBase {
        explicit ExtHolder(Engine& e) requires std::is_constructible_v<T, Engine&> : value(e) {}
        explicit ExtHolder(Engine&) requires(!std::is_constructible_v<T, Engine&>) : value() {}
        T value;
    };
    struct Ext {
        const void* key;
        std::unique_ptr<ExtBase> holder;
        void* raw;
    };
    struct SceneDef {
        std::string name;
        SceneBuilder build;
        ScenePrepare prepare;
    };

    void attach(SceneObject& o, std::unique_ptr<Behaviour> b);
    void refresh_hierarchy(SceneObject& o, std::vector<SceneObject*>* changed);
    void apply_activity(SceneObject& o);
    void activate_callbacks(SceneObject& o);
    void deactivate_callbacks(SceneObject& o);
    void enable_behaviour(Behaviour& b);
    void disable_behaviour(Behaviour& b);
    void update_runnable(Behaviour& b);
    void queue_start(Behaviour& b);
    void do_scene_load();
    void unload_scene_objects();
    void release_object(SceneObject& o);
    struct Step;
    static void step_behaviours(const Step* s, const Step* end);
    void run_busy_frame(double dt);
    void end_busy_frame();
    void run_starts();
    void run_timers();
    void remove_destroyed();
    void rebuild_lists();
    void kill_routine(uint32_t slot);
    void tick_audio(double dt);
    void leave_walk(Behaviour& b);
    void rejoin_walk(Behaviour& b);
    void drop_walk_leavers();
    // A source is playing, or a play began since the playing ones were last looked for.
    bool audio_due() const {
        return !audio_paused_ && (!audio_playing_.empty() || audio_starts_ != audio_starts_seen_);
    }
    void list_audio(SceneObject& o);
    void finish_build(std::size_t first_new);

    PrefStore& prefs_;
    // Raised by whatever may give a frame step work (a load asked for, the audio list to make again, a
    // service result on its way, a start queued, a timer set, an object to destroy, the lists to
    // rebuild) and worked out again at the end of such a frame: while it is down, a frame is the
    // clocks, the audio tick, the walk and the commit. Before services_, which is given its address.
    bool frame_work_ = true;
    Trace trace_;
    GameClock clock_;
    AppServices app_;
    Random rng_;
    std::unique_ptr<Services> services_;
    bool audio_paused_ = false;

    std::vector<SceneDef> scenes_;
    int scene_index_ = -1;
    std::string scene_name_;
    int pending_load_ = -1;
    uint64_t scene_loads_ = 0;
    bool pending_invalid_ = false;
    int pending_invalid_index_ = 0;

    std::vector<std::unique_ptr<SceneObject>> persistent_;
    std::vector<std::unique_ptr<SceneObject>> scene_objects_;
    std::vector<SceneObject*> order_;
    struct Step {
        Behaviour* behaviour;
        void (*update)(Behaviour&);
    };
    std::vector<Step> behaviours_;     // those with an update() of their own, in scene order
    std::vector<SceneObject*> audio_;  // the objects with an audio source, in scene order
    // Those of audio_ playing when last looked at, in scene order; looked for again when a source
    // begins a play (audio_starts_ moves, see AudioSource::started) or the list is made again.
    std::vector<SceneObject*> audio_playing_;
    uint32_t audio_starts_ = 0;
    uint32_t audio_starts_seen_ = 0;
    std::vector<Behaviour*> start_queue_;
    std::vector<SceneObject*> destroy_queue_;
    std::vector<std::vector<SceneObject*>> change_buffers_;
    std::size_t change_depth_ = 0;
    int building_ = 0;
    bool lists_dirty_ = false;
    bool walking_ = false;       // inside the per-frame walk
    bool walk_leavers_ = false;  // a behaviour left the walk during it: drop it at the frame's end
    bool audio_stale_ = false;
    uint64_t layer_changes_ = 0;
    uint64_t presses_ = 0;
    uint64_t structure_changes_ = 0;
    struct TagAnswer {
        uint64_t at = UINT64_MAX;  // structure_changes_ when found
        SceneObject* found = nullptr;
        uint8_t size = 0;
        char tag[31] = {};
    };
    mutable std::array<TagAnswer, 8> tag_answers_{};
    mutable std::size_t next_tag_answer_ = 0;

    std::vector<SceneObject*> slots_;
    std::vector<uint32_t> slot_gens_;
    std::vector<uint32_t> free_slots_;

    std::vector<Ext> exts_;
    std::vector<Timer> timers_;
    uint64_t timer_seq_ = 0;
    std::vector<RoutineSlot> routines_;
    std::vector<uint32_t> free_routines_;
    std::size_t live_routines_ = 0;
};

}  // namespace commando::platform
