/*
 * Turns live play into a replay. The hands at the bottom note an action with the engine's recorder
 * before carrying it out, input() takes a front end's input after it was applied, and held
 * controls are compared with what the recorder last saw. All of it queues in ops_ and texts_, kept
 * index for index, until before_step() passes them to the writer under the coming step's number.
 * after_step() then takes the controls as the game left them for the new base, counts the step and
 * writes a checkpoint when one is due. finish() comes once, after the last step.
 */
#include "replay/recorder.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <ostream>

#include "content/content_dir.h"
#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/compat.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/weapon_set.h"
#include "platform/press.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "replay/digest.h"
#include "replay/object_path.h"
#include "replay/session_files.h"
#include "state/game_state.h"

namespace commando::replay {

namespace {

// Where an engine keeps its recorder: one slot per engine, empty unless a session is recorded.
struct RecorderSlot {
    explicit RecorderSlot(platform::Engine&) {}
    Recorder* recorder = nullptr;
};

platform::kit::ShooterPlayer* player_of(platform::Engine& e) {
    return state::of(e).ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(e);
}

Controls controls_of(const platform::kit::ShooterPlayer& p) {
    Controls c;
    c.move[0] = p.moveInput.x;
    c.move[1] = p.moveInput.y;
    c.move[2] = p.moveInput.z;
    c.yaw = p.yaw;
    c.pitch = p.pitch;
    c.sprint = p.sprintInput;
    c.fire = p.fireInput;
    return c;
}

// Compares bit patterns, not values: 0.0 and -0.0 differ, and a NaN equals the same NaN, so a
// replay gets back the exact bits.
bool same(float a, float b) {
    return platform::bit_cast<uint32_t>(a) == platform::bit_cast<uint32_t>(b);
}

// A mission file's text without its [theme] table: from that header up to the next table's.
std::string without_theme(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool theme = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, end - at);
        // A header counts only in the first column. Another table's header, [theme.x] included,
        // ends the skipped stretch.
        if (!line.empty() && line[0] == '[') theme = line.rfind("[theme]", 0) == 0;
        if (!theme) out.append(line);
        at = end;
    }
    return out;
}

}  // namespace

uint64_t content_hash() {
    namespace fs = std::filesystem;
    const fs::path root = content::content_dir();
    // What the game's rules read: the missions' data and the menu's settings (looks are left out, the
    // missions' [theme] tables too, so a change of colour, surface or sun keeps the recordings playable).
    std::vector<std::string> files;
    std::error_code ec;
    for (const char* sub : {"missions", "settings"})
        for (fs::recursive_directory_iterator it(root / sub, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".toml")
                files.push_back(fs::relative(it->path(), root, ec).generic_string());
    // Directory iteration has no fixed order, so without the sort the same content could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    uint64_t h = fnv64({});
    for (const auto& f : files) {
        std::string error;
        // A file that cannot be read goes into the hash as its name with empty text.
        const std::string text = platform::read_text_file((root / f).string(), "file", error).value_or("");
        h = fnv64(f, h);
        // The zero byte ends the name: without it, name "ab" with text "c" would feed the same
        // bytes as name "a" with text "bc".
        h = fnv64(std::string_view("\0", 1), h);
        h = fnv64(f.rfind("missions/", 0) == 0 ? without_theme(text) : text, h);
    }
    return h;
}

Header session_header(platform::Engine& engine, std::string game_version, std::string recorder,
                      std::string frontend, uint64_t seed, double dt) {
    Header h;
    h.game_version = std::move(game_version);
    h.recorder = std::move(recorder);
    h.frontend = std::move(frontend);
    h.seed = seed;
    h.dt = dt;
    // One checkpoint per second of play: dt 1/60 gives 60, and dt 4 rounds to 0 and is raised to
    // 1. Zero would break the modulo in after_step(), and the reader refuses a spacing above 1 <<
    // 20.
    h.checkpoint_every = static_cast<uint32_t>(std::clamp(std::lround(1.0 / dt), 1L, 1L << 20));
    h.content_hash = content_hash();
    // The save is read at this moment, so the header must be made before play changes it.
    h.save = engine.prefs().entries();
    return h;
}

void record_session(Recorder& recorder, platform::Engine& engine, const std::string& path,
                    std::string recorder_name, std::string frontend, uint64_t seed, double dt,
                    std::ostream& err) {
    std::string error, file = path, dir;
    if (file.empty()) {
        dir = session_dir(error);
        if (dir.empty()) {
            err << "warning: this session is not recorded: " << error << '\n';
            return;
        }
        file = next_session_file(dir);
    }
    const Header h =
        session_header(engine, COMMANDO_VERSION, std::move(recorder_name), std::move(frontend), seed, dt);
    if (!recorder.open(file, h, error)) {
        err << "warning: this session is not recorded: " << error << '\n';
        return;
    }
    // dir is empty when the caller chose the path, so old sessions are trimmed only in the session
    // folder, and only once the new file is open.
    if (!dir.empty()) keep_newest_sessions(dir);
}

Recorder* recorder_of(platform::Engine& engine) {
    return engine.ext<RecorderSlot>().recorder;
}

Recorder::Recorder(platform::Engine& engine) : e_(engine) {
    e_.ext<RecorderSlot>().recorder = this;
}

Recorder::~Recorder() {
    auto& slot = e_.ext<RecorderSlot>();
    // A later recorder may have taken the slot; clearing it regardless would detach that one.
    if (slot.recorder == this) slot.recorder = nullptr;
}

// On failure open_ stays false: the other calls then return at once, and finish() reports success.
bool Recorder::open(const std::string& path, const Header& header, std::string& error) {
    header_ = header;
    open_ = writer_.open(path, header, error);
    return open_;
}

void Recorder::open_memory(const Header& header) {
    header_ = header;
    writer_.open_memory(header);
    open_ = true;
}

// Queues one Controls op with whatever changed since known_. It runs before a noted action and
// again in before_step(), so a control changed between two actions is replayed between them.
void Recorder::flush_controls() {
    platform::kit::ShooterPlayer* p = player_of(e_);
    if (!p) return;
    const Controls now = controls_of(*p);
    uint8_t mask = 0;
    if (!(p->object().handle() == known_player_)) {
        mask = kAllControls;  // a player the recorder has not seen settle: all of it
    } else {
        for (int a = 0; a < 3; ++a)
            if (!same(now.move[a], known_.move[a])) mask |= kMoveX << a;
        if (!same(now.yaw, known_.yaw)) mask |= kYaw;
        if (!same(now.pitch, known_.pitch)) mask |= kPitch;
        if (now.sprint != known_.sprint) mask |= kSprint;
        if (now.fire != known_.fire) mask |= kFireHeld;
    }
    known_player_ = p->object().handle();
    known_ = now;
    if (!mask) return;
    Op op;
    op.kind = OpKind::Controls;
    op.mask = mask;
    op.c = now;
    ops_.push_back(op);
    // Controls carry no text, but the empty string keeps texts_ aligned with ops_.
    texts_.emplace_back();
}

void Recorder::note(OpKind kind, int32_t arg, std::string_view text) {
    if (!open_) return;
    flush_controls();  // an action sees the controls as they stand when it is taken
    Op op;
    op.kind = kind;
    op.arg = arg;
    ops_.push_back(op);
    texts_.emplace_back(text);
}

void Recorder::input(const view::PlayerInput& in) {
    if (!open_) return;
    InputValues v{in.move_x, in.move_z, in.yaw_delta, in.pitch_delta, in.buttons, 0};
    // A press is stored as the object's path. If its handle no longer resolves, the input is
    // recorded as having no press.
    press_.clear();
    if (in.has_press())
        if (platform::SceneObject* o = e_.resolve(in.press)) press_ = object_path(*o);
    // Just a flag here: the writer takes the path from texts_, and the reader fills this field
    // with the path's number.
    v.press = press_.empty() ? 0 : 1;
    uint8_t mask = 0;
    if (!have_input_) {
        mask = kAllInput;
    } else {
        if (!same(v.move_x, last_input_.move_x)) mask |= kInMoveX;
        if (!same(v.move_z, last_input_.move_z)) mask |= kInMoveZ;
        if (!same(v.yaw_delta, last_input_.yaw_delta)) mask |= kInYaw;
        if (!same(v.pitch_delta, last_input_.pitch_delta)) mask |= kInPitch;
        if (v.buttons != last_input_.buttons) mask |= kInButtons;
        // The paths are compared because the flag is 1 for two different objects alike.
        if (press_ != last_press_) mask |= kInPress;
    }
    // what the input did to the controls is the input's: the next diff starts from here
    if (platform::kit::ShooterPlayer* p = player_of(e_)) {
        known_player_ = p->object().handle();
        known_ = controls_of(*p);
    }
    // The return comes after the base has moved: an unchanged input may still have moved the
    // controls, and flush_controls() would otherwise write that again as a Controls op.
    if (!mask) return;
    have_input_ = true;
    last_input_ = v;
    last_press_ = press_;
    Op op;
    op.kind = OpKind::Input;
    op.mask = mask;
    op.in = v;
    ops_.push_back(op);
    texts_.push_back(press_);
}

// Writes the queue under step_, the number of the step about to run. The flush catches controls
// set since the last noted action.
void Recorder::before_step() {
    if (!open_) return;
    flush_controls();
    writer_.ops(step_, ops_.data(), ops_.size(), texts_.data());
    ops_.clear();
    texts_.clear();
}

void Recorder::after_step() {
    if (!open_) return;
    // the game may move the controls itself (a death, a scene load): that is the base for the next diff
    if (platform::kit::ShooterPlayer* p = player_of(e_)) {
        known_player_ = p->object().handle();
        known_ = controls_of(*p);
    } else {
        // With no player the base is forgotten, so the next player seen gets all its controls
        // written.
        known_player_ = {};
    }
    ++step_;
    // step_ now counts finished steps, so the one just run is step_ - 1: with a spacing of 60 the
    // first checkpoint belongs to step 59.
    if (step_ % header_.checkpoint_every == 0) {
        state_digest(e_, digest_);
        writer_.checkpoint(step_ - 1, digest_hash(digest_), digest_);
        last_checkpoint_ = step_ - 1;
    }
}

bool Recorder::finish(std::string& error) {
    if (!open_) return true;
    open_ = false;
    // last_checkpoint_ starts at UINT64_MAX, so a session shorter than the spacing still gets its
    // checkpoint, while one of no steps gets none.
    if (step_ > 0 && last_checkpoint_ != step_ - 1) {
        state_digest(e_, digest_);
        writer_.checkpoint(step_ - 1, digest_hash(digest_), digest_);
    }
    return writer_.finish(step_, error);
}

namespace hands {

namespace {
void note(platform::Engine& e, OpKind kind, int32_t arg = 0, std::string_view text = {}) {
    if (Recorder* r = recorder_of(e)) r->note(kind, arg, text);
}
}  // namespace

bool press(platform::Engine& e, std::string_view name, std::string& error) {
    // The target is found first, so a refused press leaves no op, and its path is taken before the
    // press can change the scene.
    platform::SceneObject* target = platform::pressable(e, name, error);
    if (!target) return false;
    if (Recorder* r = recorder_of(e)) r->note(OpKind::Press, 0, object_path(*target));
    return platform::press(e, name, error);
}

bool fire(platform::Engine& e, platform::kit::ShooterPlayer& p) {
    note(e, OpKind::Fire);
    return p.fire();
}

void use(platform::Engine& e, platform::kit::ShooterPlayer& p) {
    note(e, OpKind::Use);
    (void)p.use();
}

void reload(platform::Engine& e, platform::kit::ShooterPlayer& p) {
    note(e, OpKind::Reload);
    p.reload();
}

void next_weapon(platform::Engine& e, platform::kit::ShooterPlayer& p) {
    note(e, OpKind::NextWeapon);
    p.next_weapon();
}

bool switch_weapon(platform::Engine& e, platform::kit::WeaponSet& set, int32_t index) {
    note(e, OpKind::SwitchWeapon, index);
    return set.switch_to(index);
}

void back(platform::Engine& e) {
    note(e, OpKind::Back);
    e.app().press_back_key();
}

bool close_ad(platform::Engine& e) {
    note(e, OpKind::AdClose);
    return e.services().sim_primary().close_interstitials();
}

bool skip_ad(platform::Engine& e) {
    note(e, OpKind::AdSkip);
    return e.services().sim_secondary().skip_video();
}

void load_scene(platform::Engine& e, int build_index) {
    // Noted while the old scene still stands, so the flush inside note() reads the player of that
    // scene.
    note(e, OpKind::LoadScene, build_index);
    e.load_scene(build_index);
}

}  // namespace hands

}  // namespace commando::replay
