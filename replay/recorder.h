// Records a session as it is played: the front end (or the bot) calls before_step() and after_step()
// round each game step, and every input reaches the game through the hands below, which tell the
// engine's recorder, if one is attached, what they did and in what order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "replay/replay_file.h"
#include "view/input.h"

namespace commando::platform::kit {
class ShooterPlayer;
class WeaponSet;
}  // namespace commando::platform::kit

namespace commando::replay {

// The header a session on this engine starts with: the save as it stands now, the content's hash.
Header session_header(platform::Engine& engine, std::string game_version, std::string recorder,
                      std::string frontend, uint64_t seed, double dt);

// The hash of the game's content files (every .toml under the content folder), by relative path.
uint64_t content_hash();

class Recorder;

// Starts recording a front end's session: to `path`, or (empty) to a new file in the folder of recent
// sessions. A failure is a warning on `err`: the game plays on unrecorded.
void record_session(Recorder& recorder, platform::Engine& engine, const std::string& path,
                    std::string recorder_name, std::string frontend, uint64_t seed, double dt,
                    std::ostream& err);

class Recorder {
  public:
    // Attaches itself to the engine; detaches when destroyed.
    explicit Recorder(platform::Engine& engine);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool open(const std::string& path, const Header& header, std::string& error);
    void open_memory(const Header& header);

    // What the hands call before they act.
    void note(OpKind kind, int32_t arg = 0, std::string_view text = {});

    // A front end's input for the coming step, told once it has been applied (view::apply_input):
    // written when it differs from the one before; playback applies it again in each step until then.
    void input(const view::PlayerInput& in);

    void before_step();
    void after_step();
    // Writes a last checkpoint (unless the last step had one) and the end mark.
    bool finish(std::string& error);

    uint64_t steps() const { return step_; }
    const ReplayWriter& writer() const { return writer_; }

  private:
    void flush_controls();

    platform::Engine& e_;
    ReplayWriter writer_;
    Header header_;
    bool open_ = false;
    uint64_t step_ = 0;
    uint64_t last_checkpoint_ = UINT64_MAX;
    std::vector<Op> ops_;
    std::vector<std::string> texts_;
    // the held controls as the game last left them, and whose they were
    platform::ObjHandle known_player_;
    Controls known_;
    std::vector<DigestEntry> digest_;
    bool have_input_ = false;
    InputValues last_input_;
    std::string last_press_, press_;
};

// The engine's recorder, or null.
Recorder* recorder_of(platform::Engine& engine);

// The hands: the same calls the console and the front end make, noted first.
namespace hands {
bool press(platform::Engine& e, std::string_view name, std::string& error);
bool fire(platform::Engine& e, platform::kit::ShooterPlayer& p);
void use(platform::Engine& e, platform::kit::ShooterPlayer& p);
void reload(platform::Engine& e, platform::kit::ShooterPlayer& p);
void next_weapon(platform::Engine& e, platform::kit::ShooterPlayer& p);
bool switch_weapon(platform::Engine& e, platform::kit::WeaponSet& set, int32_t index);
void back(platform::Engine& e);
bool close_ad(platform::Engine& e);
bool skip_ad(platform::Engine& e);
void load_scene(platform::Engine& e, int build_index);
}  // namespace hands

}  // namespace commando::replay
