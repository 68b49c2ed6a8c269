#include "platform/engine.h"

#include <algorithm>
#include <string>

#include "platform/services.h"

namespace commando::platform {

namespace {
// Min-heap on (due, seq): earliest first, and in scheduling order among equals.
bool later(const auto& a, const auto& b) {
    // The standard heap functions keep the largest element in front, so comparing by "later" puts
    // the earliest timer there.
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}
}  // namespace

Engine::Engine(PrefStore& prefs, uint64_t seed)
    : prefs_(prefs), app_(trace_), rng_(seed), services_(std::make_unique<Services>(*this)) {
    timers_.reserve(256);
    routines_.reserve(64);
    order_.reserve(256);
    audio_.reserve(64);
    audio_playing_.reserve(64);
    behaviours_.reserve(256);
    start_queue_.reserve(256);
}

Engine::~Engine() {
    // Scene objects get their disable and destroy callbacks here, while services and extensions
    // still exist. Persistent objects are only released, without callbacks.
    unload_scene_objects();
    for (auto& o : persistent_)
        release_object(*o);
    persistent_.clear();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    services_.reset();
    while (!exts_.empty())
        exts_.pop_back();  // newest first
}

// ---------------------------------------------------------------- frame

void Engine::run_frame(double dt) {
    clock_.begin_frame(dt);
    app_.begin_frame();
    if (frame_work_) [[unlikely]] {
        run_busy_frame(dt);
        return;
    }
    // Nothing queued (see frame_work_): the clocks, the audio, the walk and the commit.
    if (audio_due()) tick_audio(dt);
    walking_ = true;
    step_behaviours(behaviours_.data(), behaviours_.data() + behaviours_.size());
    walking_ = false;
    if (frame_work_) [[unlikely]]
        end_busy_frame();
    prefs_.commit();
}

// The frame with something to do. Each step is still skipped, without a call, when it has nothing.
[[gnu::noinline]] void Engine::run_busy_frame(double dt) {
    // 1. a scene load asked for during the previous frame
    if (pending_load_ >= 0 || pending_invalid_) do_scene_load();
    if (audio_stale_ || audio_due()) tick_audio(dt);
    services_->pump();
    // 2. start, for the behaviours queued before this step began
    if (!start_queue_.empty()) run_starts();
    // 3. per-frame step; objects added during the walk wait for the next frame
    // (the list stays as it is until the walk is over, see rebuild_lists)
    walking_ = true;
    step_behaviours(behaviours_.data(), behaviours_.data() + behaviours_.size());
    walking_ = false;
    end_busy_frame();
    prefs_.commit();
}

[[gnu::noinline]] void Engine::end_busy_frame() {
    if (walk_leavers_) {
        walk_leavers_ = false;
        drop_walk_leavers();
    }
    if (lists_dirty_) rebuild_lists();
    // 4. due delayed calls and routine waits
    if (!timers_.empty()) run_timers();
    // 5. end of frame (the preference commit follows)
    if (!destroy_queue_.empty()) remove_destroyed();
    if (lists_dirty_) rebuild_lists();
    frame_work_ = pending_load_ >= 0 || pending_invalid_ || audio_stale_ || !services_->idle() ||
                  !start_queue_.empty() || lists_dirty_ || !timers_.empty() || !destroy_queue_.empty();
}

// A function of its own, starting a 64-byte line, so that its loop never straddles two lines as the
// code around it changes: the processor fetches and predicts by line, and with 20 behaviours the
// frame took 107 ns with the loop across a line's end against 90 ns with it inside one.
// Four call sites taking turns: the processor predicts an indirect call's target per site, and one
// site with 20 targets in a row missed a few of them every frame (90 to 103 ns for 20 behaviours,
// as the code around moved) where four sites with five each miss none (64 ns). Each behaviour's
// flag is still read just before its own call, so changes made during the walk are seen as before.
[[gnu::noinline, gnu::aligned(64)]] void Engine::step_behaviours(const Step* s, const Step* end) {
    for (; end - s >= 4; s += 4) {
        if (s[0].behaviour->runnable_) s[0].update(*s[0].behaviour);
        if (s[1].behaviour->runnable_) s[1].update(*s[1].behaviour);
        if (s[2].behaviour->runnable_) s[2].update(*s[2].behaviour);
        if (s[3].behaviour->runnable_) s[3].update(*s[3].behaviour);
    }
    for (; s != end; ++s)
        if (s->behaviour->runnable_) s->update(*s->behaviour);
}

void Engine::run_starts() {
    std::size_t n = start_queue_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = start_queue_[i];
        b->start_queued_ = false;
        if (b->started_ || !b->awoken_ || !b->object_->alive_) continue;
        if (!b->on_) continue;
        b->started_ = true;
        b->start();
        update_runnable(*b);
    }
    start_queue_.erase(start_queue_.begin(), start_queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Engine::run_timers() {
    // A microsecond of slack: twelve frames of 1/60 s sum to just under 0.2 s in doubles.
    const double now = clock_.scaled_time() + 1e-6;
    // Timers scheduled by the calls below get this number or a higher one and wait for a later
    // frame. A routine that waits 0 seconds in a loop thus resumes once per frame instead of
    // keeping this loop running forever.
    const uint64_t limit = timer_seq_;
    while (!timers_.empty()) {
        const Timer& top = timers_.front();
        if (top.due > now || top.seq >= limit) break;
        std::pop_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return later(a, b); });
        // Copied and removed before anything runs, because the call may push new timers and move
        // the vector's storage.
        Timer t = timers_.back();
        timers_.pop_back();
        if (t.call) {
            // The owner is checked before target is touched, so calls for a destroyed object are
            // dropped here and need no cancelling. An inactive object or a disabled behaviour
            // still receives its call.
            SceneObject* owner = resolve(t.owner);
            if (!owner || !owner->alive_) continue;
            t.call(*t.target, Arg{});
        } else {
            if (t.routine_slot >= routines_.size()) continue;
            RoutineSlot& slot = routines_[t.routine_slot];
            // A different generation means that the routine which asked for this wait has ended,
            // and its slot may now hold another one.
            if (slot.gen != t.routine_gen || !slot.handle) continue;
            // While this is set, kill_routine only marks the slot, since a coroutine frame must
            // not be destroyed while it executes.
            slot.running = true;
            slot.handle.resume();
            RoutineSlot& after = routines_[t.routine_slot];  // the vector may have grown
            after.running = false;
            if (after.handle.done() || after.kill) kill_routine(t.routine_slot);
        }
    }
}

void Engine::remove_destroyed() {
    // Destruction may queue more (a destroyed object's handlers destroying others): drain.
    for (std::size_t i = 0; i < destroy_queue_.size(); ++i) {
        SceneObject* o = destroy_queue_[i];
        if (!o->alive_) continue;
        if (o->active_in_hierarchy_) deactivate_callbacks(*o);
        for (auto& b : o->behaviours_) {
            b->runnable_ = false;
            if (b->awoken_) b->on_destroy();
        }
        end_routines(*o);
        release_object(*o);
        lists_dirty_ = true;
        frame_work_ = true;
    }
    destroy_queue_.clear();
}

void Engine::rebuild_lists() {
    // The per-frame walk indexes the list: keep it as it is until the walk is over.
    if (walking_) {
        lists_dirty_ = true;
        frame_work_ = true;
        return;
    }
    lists_dirty_ = false;
    ++structure_changes_;
    order_.clear();
    behaviours_.clear();
    audio_.clear();
    audio_starts_seen_ = audio_starts_ - 1;  // audio_playing_ may name objects gone
    auto add = [&](SceneObject* o) {
        if (!o->alive_) return;
        order_.push_back(o);
        if (o->audio) list_audio(*o);
        for (auto& b : o->behaviours_)
            if (b->step_ && !b->out_of_walk_) behaviours_.push_back(Step{b.get(), b->step_});
    };
    for (auto& o : persistent_)
        add(o.get());
    for (auto& o : scene_objects_)
        add(o.get());
    start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(),
                                      [](Behaviour* b) { return !b->object_->alive_; }),
                       start_queue_.end());
}

// The walk indexes the list: a behaviour leaving it during the walk is dropped at the frame's end
// (its update() has nothing to do until then); outside the walk, at once. Neither changes what a
// lookup finds, so the structure count stays.
void Engine::leave_walk(Behaviour& b) {
    if (b.out_of_walk_) return;
    b.out_of_walk_ = true;
    if (walking_) {
        walk_leavers_ = true;
        frame_work_ = true;
        return;
    }
    drop_walk_leavers();
}

void Engine::drop_walk_leavers() {
    std::erase_if(behaviours_, [](const Step& s) { return s.behaviour->out_of_walk_; });
}

void Engine::rejoin_walk(Behaviour& b) {
    if (!b.out_of_walk_) return;
    b.out_of_walk_ = false;
    rebuild_lists();  // its place in scene order (after the walk, when it is under way)
}

void Behaviour::leave_walk() {
    engine_->leave_walk(*this);
}
void Behaviour::rejoin_walk() {
    engine_->rejoin_walk(*this);
}

void Engine::list_audio(SceneObject& o) {
    audio_.push_back(&o);
    o.audio->started.count = &audio_starts_;
}

void Engine::tick_audio(double dt) {
    if (audio_stale_) {
        // Objects made outside a scene build, and behaviours' awake calls, may have given an object
        // its source after the lists were made.
        audio_.clear();
        for (SceneObject* o : order_)
            if (o->audio) list_audio(*o);
        audio_stale_ = false;
        audio_starts_seen_ = audio_starts_ - 1;
    }
    if (audio_paused_) return;
    if (audio_starts_ != audio_starts_seen_) {
        // A play began (or the list is new): only a source playing now can move in this tick.
        audio_starts_seen_ = audio_starts_;
        audio_playing_.clear();
        for (SceneObject* o : audio_)
            if (o->audio && o->audio->playing) audio_playing_.push_back(o);
    }
    // The sources still playing after this tick stay listed, in the same order.
    std::size_t kept = 0;
    for (SceneObject* o : audio_playing_) {
        if (!o->audio) continue;
        AudioSource& a = *o->audio;
        if (!a.playing) continue;
        a.position += dt;
        if (a.position >= a.clip_seconds) {
            a.playing = false;
            continue;
        }
        audio_playing_[kept++] = o;
    }
    audio_playing_.resize(kept);
}

// ---------------------------------------------------------------- scenes

void Engine::register_scene(int build_index, std::string name, SceneBuilder build, ScenePrepare prepare) {
    if (build_index < 0) return;
    // Skipped indices become empty entries: registering 3 first creates 0 to 2 without a builder,
    // and has_scene() reports false for them. Registering an index again replaces its entry.
    if (static_cast<std::size_t>(build_index) >= scenes_.size()) scenes_.resize(build_index + 1);
    scenes_[build_index] = SceneDef{std::move(name), std::move(build), std::move(prepare)};
}

bool Engine::has_scene(int build_index) const {
    return build_index >= 0 && static_cast<std::size_t>(build_index) < scenes_.size() &&
           static_cast<bool>(scenes_[build_index].build);
}

void Engine::load_scene(int build_index) {
    if (has_scene(build_index)) {
        pending_load_ = build_index;
        pending_invalid_ = false;
    } else {
        pending_invalid_ = true;
        pending_invalid_index_ = build_index;
    }
    frame_work_ = true;
}

void Engine::do_scene_load() {
    // A valid request takes precedence over an invalid one: after load_scene(2) and an unknown
    // index 99, scene 2 loads and no error is written.
    if (pending_invalid_ && pending_load_ < 0) {
        pending_invalid_ = false;
        trace_.error("Scene with build index " + std::to_string(pending_invalid_index_) +
                     " couldn't be loaded because it has not been added to the build settings");
        return;
    }
    pending_invalid_ = false;
    const int index = pending_load_;
    // Cleared before prepare and build run, so a load they ask for is kept for the next frame.
    pending_load_ = -1;
    if (scenes_[index].prepare) {
        std::string error;
        // Runs before anything is unloaded: on failure the current scene stays as it is, and the
        // load is not tried again.
        if (!scenes_[index].prepare(*this, error)) {
            trace_.error("Scene " + std::to_string(index) + " \"" + scenes_[index].name +
                         "\" couldn't be loaded: " + error);
            return;
        }
    }
    unload_scene_objects();
    scene_index_ = index;
    scene_name_ = scenes_[index].name;
    ++scene_loads_;
    // While this count is above zero, creating, attaching and activating only record state.
    // Callbacks wait for finish_build(), so the first awake() already sees the whole scene.
    building_++;
    scenes_[index].build(*this);
    building_--;
    rebuild_lists();
    finish_build(0);
}

void Engine::finish_build(std::size_t first_new) {
    audio_stale_ = true;
    frame_work_ = true;
    // Awake and enable, object by object in scene order, for those that start active.
    std::vector<SceneObject*> fresh;
    fresh.reserve(scene_objects_.size() - first_new);
    for (std::size_t i = first_new; i < scene_objects_.size(); ++i)
        fresh.push_back(scene_objects_[i].get());
    for (SceneObject* o : fresh)
        if (o->alive_ && o->active_in_hierarchy_) activate_callbacks(*o);
}

void Engine::build(const std::function<void()>& fn) {
    std::size_t first = scene_objects_.size();
    building_++;
    fn();
    building_--;
    rebuild_lists();
    finish_build(first);
}

void Engine::unload_scene_objects() {
    for (auto& o : scene_objects_) {
        if (!o->alive_) continue;
        if (o->active_in_hierarchy_) deactivate_callbacks(*o);
    }
    for (auto& o : scene_objects_) {
        if (!o->alive_) continue;
        for (auto& b : o->behaviours_) {
            b->runnable_ = false;
            if (b->awoken_) b->on_destroy();
        }
        end_routines(*o);
    }
    for (auto& o : scene_objects_)
        if (o->alive_) release_object(*o);
    scene_objects_.clear();
    destroy_queue_.clear();
    start_queue_.clear();
    // Persistent objects queued for a start keep their place.
    for (auto& o : persistent_)
        for (auto& b : o->behaviours_)
            if (b->start_queued_) start_queue_.push_back(b.get());
    frame_work_ = true;
    rebuild_lists();
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::create(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
        slots_[slot] = &o;
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(&o);
        slot_gens_.push_back(0);
    }
    o.handle_ = ObjHandle{slot, slot_gens_[slot]};
    ++structure_changes_;
    scene_objects_.push_back(std::move(obj));
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.active_in_hierarchy_ = o.active_self_ && parent->active_in_hierarchy_;
    }
    lists_dirty_ = true;
    frame_work_ = true;
    if (!building_) {
        rebuild_lists();
        audio_stale_ = true;  // its source is given after this
    }
    return o;
}

void Engine::attach(SceneObject& o, std::unique_ptr<Behaviour> b) {
    b->object_ = &o;
    b->engine_ = this;
    ++structure_changes_;
    Behaviour& ref = *b;
    o.behaviours_.push_back(std::move(b));
    if (!building_) {
        rebuild_lists();
        if (o.active_in_hierarchy_ && o.alive_) {
            ref.awoken_ = true;
            ref.awake();
            if (ref.enabled_ && o.active_in_hierarchy_ && !ref.on_) enable_behaviour(ref);
        }
    } else {
        lists_dirty_ = true;
        frame_work_ = true;
    }
}

void Engine::set_parent(SceneObject& o, SceneObject* parent) {
    if (o.parent_ == parent) return;
    ++structure_changes_;
    if (o.parent_) {
        auto& c = o.parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), &o), c.end());
    }
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    apply_activity(o);
}

void Engine::set_active(SceneObject& o, bool on) {
    if (o.active_self_ == on) return;
    o.active_self_ = on;
    apply_activity(o);
}

void Engine::apply_activity(SceneObject& o) {
    if (building_) {
        refresh_hierarchy(o, nullptr);
        return;
    }
    // One buffer per nesting level: callbacks may change activity again, one level deeper.
    if (change_depth_ >= change_buffers_.size()) change_buffers_.emplace_back();
    const std::size_t level = change_depth_++;
    change_buffers_[level].clear();
    // The flags of the whole subtree are settled before the first callback, so handlers see a
    // consistent hierarchy.
    refresh_hierarchy(o, &change_buffers_[level]);
    // The buffer is looked up by level each time: a nested change may add a level and move the
    // outer vector.
    for (std::size_t i = 0; i < change_buffers_[level].size(); ++i) {
        SceneObject* c = change_buffers_[level][i];
        if (!c->alive_) continue;
        // Uses the state at this moment, not the one recorded. If an earlier callback switched the
        // object back, the on_ flags prevent a repeated enable or disable.
        if (c->active_in_hierarchy_)
            activate_callbacks(*c);
        else
            deactivate_callbacks(*c);
    }
    change_depth_--;
}

void Engine::refresh_hierarchy(SceneObject& o, std::vector<SceneObject*>* changed) {
    bool now = o.active_self_ && (o.parent_ == nullptr || o.parent_->active_in_hierarchy_);
    if (now == o.active_in_hierarchy_) return;
    ++structure_changes_;
    o.active_in_hierarchy_ = now;
    if (changed) changed->push_back(&o);
    for (SceneObject* c : o.children_)
        refresh_hierarchy(*c, changed);
}

void Engine::activate_callbacks(SceneObject& o) {
    // Behaviours may be added while we walk; index, and re-check the object's state each time.
    for (std::size_t i = 0; i < o.behaviours_.size(); ++i) {
        if (!o.active_in_hierarchy_ || !o.alive_) return;
        Behaviour& b = *o.behaviours_[i];
        // awake() depends on the object's activity alone; a disabled behaviour is awoken too and
        // only misses on_enable().
        if (!b.awoken_) {
            b.awoken_ = true;
            b.awake();
        }
        if (b.enabled_ && !b.on_) enable_behaviour(b);
    }
}

void Engine::deactivate_callbacks(SceneObject& o) {
    // Routines end for good here; activating the object again does not resume them.
    end_routines(o);
    for (std::size_t i = 0; i < o.behaviours_.size(); ++i) {
        Behaviour& b = *o.behaviours_[i];
        if (b.on_) disable_behaviour(b);
    }
}

void Engine::enable_behaviour(Behaviour& b) {
    // Set before the handler, so an activity change made inside on_enable() does not enter it a
    // second time.
    b.on_ = true;
    b.on_enable();
    if (!b.started_) queue_start(b);
    update_runnable(b);
}

void Engine::disable_behaviour(Behaviour& b) {
    // Both flags drop before the handler: no further update runs, and if on_disable() enables the
    // behaviour again, that result is not overwritten.
    b.runnable_ = false;
    b.on_ = false;
    b.on_disable();
}

void Engine::update_runnable(Behaviour& b) {
    b.runnable_ = b.started_ && b.on_ && b.object_->alive_;
}

void Engine::queue_start(Behaviour& b) {
    if (b.start_queued_ || b.started_) return;
    b.start_queued_ = true;
    start_queue_.push_back(&b);
    frame_work_ = true;
}

void Engine::destroy(SceneObject& o) {
    if (!o.alive_ || o.destroy_pending_) return;
    ++structure_changes_;
    o.destroy_pending_ = true;
    for (SceneObject* c : o.children_)
        destroy(*c);
    destroy_queue_.push_back(&o);
    frame_work_ = true;
}

void Engine::dont_destroy_on_load(SceneObject& o) {
    if (o.persistent_ || o.parent_) return;
    auto it =
        std::find_if(scene_objects_.begin(), scene_objects_.end(), [&](auto& p) { return p.get() == &o; });
    if (it == scene_objects_.end()) return;
    o.persistent_ = true;
    persistent_.push_back(std::move(*it));
    scene_objects_.erase(it);
    lists_dirty_ = true;
    frame_work_ = true;
    if (!building_) rebuild_lists();
}

void Engine::release_object(SceneObject& o) {
    if (!o.alive_) return;
    ++structure_changes_;
    o.alive_ = false;
    uint32_t slot = o.handle_.slot;
    if (slot < slots_.size() && slots_[slot] == &o) {
        slots_[slot] = nullptr;
        slot_gens_[slot]++;
        free_slots_.push_back(slot);
    }
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    for (const TagAnswer& a : tag_answers_)
        if (a.at == structure_changes_ && std::string_view(a.tag, a.size) == tag) return a.found;
    SceneObject* found = nullptr;
    for (SceneObject* o : order_)
        if (o->alive_ && o->active_in_hierarchy_ && o->tag_ == tag) {
            found = o;
            break;
        }
    if (tag.size() <= sizeof(TagAnswer::tag)) {
        TagAnswer& a = tag_answers_[next_tag_answer_++ % tag_answers_.size()];
        a.at = structure_changes_;
        a.found = found;
        a.size = static_cast<uint8_t>(tag.size());
        std::copy(tag.begin(), tag.end(), a.tag);
    }
    return found;
}

SceneObject* Engine::find_by_name(std::string_view name) const {
    for (SceneObject* o : order_)
        if (o->alive_ && o->name_ == name) return o;
    return nullptr;
}

// ---------------------------------------------------------------- timers and routines

void Engine::invoke(Behaviour& target, const OpInfo& op, double seconds) {
    Timer t{clock_.scaled_time() + std::max(0.0, seconds),
            timer_seq_++,
            target.object_->handle_,
            &target,
            op.call,
            0,
            0};
    timers_.push_back(t);
    std::push_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return later(a, b); });
    frame_work_ = true;
}

void Engine::schedule_resume(uint32_t routine_slot, double seconds) {
    Timer t{clock_.scaled_time() + std::max(0.0, seconds),
            timer_seq_++,
            {},
            nullptr,
            nullptr,
            routine_slot,
            routines_[routine_slot].gen};
    timers_.push_back(t);
    std::push_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return later(a, b); });
    frame_work_ = true;
}

void Engine::start_routine(SceneObject& owner, Routine routine, const char* debug_name) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.alive_ || !owner.active_in_hierarchy_) {
        h.destroy();
        trace_.error(std::string("Coroutine '") + debug_name +
                     "' couldn't be started because the game object '" + owner.name_ + "' is inactive!");
        return;
    }
    uint32_t slot;
    if (!free_routines_.empty()) {
        slot = free_routines_.back();
        free_routines_.pop_back();
    } else {
        slot = static_cast<uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[slot];
    s.handle = h;
    s.owner = owner.handle_;
    owner.routines_++;
    s.running = true;
    s.kill = false;
    s.name = debug_name;
    live_routines_++;
    h.promise().engine = this;
    h.promise().slot = slot;
    h.resume();
    RoutineSlot& after = routines_[slot];
    after.running = false;
    if (after.handle.done() || after.kill) kill_routine(slot);
}

void Engine::kill_routine(uint32_t slot) {
    RoutineSlot& s = routines_[slot];
    if (!s.handle) return;
    if (s.running) {  // a routine that ends its own owner is destroyed once its step returns
        s.kill = true;
        return;
    }
    Routine::Handle h = s.handle;
    if (SceneObject* owner = resolve(s.owner)) owner->routines_--;
    s.handle = {};
    s.gen++;
    s.kill = false;
    free_routines_.push_back(slot);
    live_routines_--;
    h.destroy();
}

void Engine::end_routines(const SceneObject& owner) {
    if (owner.routines_ == 0) return;
    for (uint32_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].handle && routines_[i].owner == owner.handle_) kill_routine(i);
}

// ---------------------------------------------------------------- behaviour and object helpers

void Behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    ++engine_->structure_changes_;  // whether its colliders count as live, for one
    if (!awoken_ || !object_->active_in_hierarchy() || !object_->alive()) return;
    if (on && !on_)
        engine_->enable_behaviour(*this);
    else if (!on && on_)
        engine_->disable_behaviour(*this);
}

void Behaviour::invoke(std::string_view op_name, double seconds) {
    const OpInfo* op = class_info().find_op(op_name);
    if (!op) {
        engine_->log().error("Trying to Invoke method: " + std::string(class_info().name) + "." +
                             std::string(op_name) + " couldn't be called.");
        return;
    }
    engine_->invoke(*this, *op, seconds);
}

void Behaviour::start_routine(Routine routine, const char* debug_name) {
    engine_->start_routine(*object_, std::move(routine), debug_name);
}

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool on) {
    engine_->set_active(*this, on);
}
void SceneObject::set_tag(std::string tag) {
    tag_ = std::move(tag);
    ++engine_->structure_changes_;
}
void SceneObject::set_layer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    ++engine_->layer_changes_;
}
void SceneObject::set_parent(SceneObject* parent) {
    engine_->set_parent(*this, parent);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().engine->schedule_resume(h.promise().slot, seconds);
}

}  // namespace commando::platform
