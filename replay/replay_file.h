// The replay file: a header (versions, recorder, seed, frame time, the save at the start, the content's
// hash), then what the player's hands did at each step that did anything, and a digest of the game's
// state every second of play. Written as it is recorded, in checksummed blocks, so a session cut short
// by a crash still reads up to its last whole second. The layout is in docs/replay.md.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/bytes.h"
#include "replay/range_coder.h"

namespace commando::replay {

inline constexpr uint32_t kFormatVersion = 1;
inline constexpr std::string_view kMagic = "commando replay\n";

// What the hands do before a step, in the order they did it.
enum class OpKind : uint8_t {
    Controls = 1,  // the held controls in `mask` take the values in `c`
    Fire,          // one shot of the weapon in hand, if it is ready
    Use,
    Reload,
    NextWeapon,
    SwitchWeapon,  // arg: the weapon set's index
    Press,         // text: the path of the button or toggle tapped
    Back,          // the back key
    LoadScene,     // arg: build index (the session's first scene)
    AdClose,       // the player closes the interstitial on screen
    AdSkip,        // the player skips the rewarded video playing
    Input,         // a front end's input for this step and the steps after, until the next one
};
inline constexpr uint8_t kLastOp = static_cast<uint8_t>(OpKind::Input);

enum ControlBits : uint8_t {
    kMoveX = 1,
    kMoveY = 2,
    kMoveZ = 4,
    kYaw = 8,
    kPitch = 16,
    kSprint = 32,
    kFireHeld = 64,
};
inline constexpr uint8_t kAllControls = 127;

// The fields of an Input op that differ from the previous Input op's.
enum InputBits : uint8_t {
    kInMoveX = 1,
    kInMoveZ = 2,
    kInYaw = 4,
    kInPitch = 8,
    kInButtons = 16,
    kInPress = 32,
};
inline constexpr uint8_t kAllInput = 63;

// A front end's input: the sticks, the turn of the aim this step, the buttons, the widget pressed.
struct InputValues {
    float move_x = 0, move_z = 0, yaw_delta = 0, pitch_delta = 0;
    uint16_t buttons = 0;
    uint32_t press = 0;  // 0: none, else 1 + index into ReplayFile::texts
    bool operator==(const InputValues&) const = default;
};

struct Controls {
    float move[3] = {0, 0, 0};
    float yaw = 0;
    float pitch = 0;
    bool sprint = false;
    bool fire = false;
};

struct Op {
    OpKind kind = OpKind::Controls;
    uint8_t mask = 0;
    Controls c;
    int32_t arg = 0;
    uint32_t text = 0;  // index into ReplayFile::texts
    InputValues in;     // Input (its `press` read with `text`)
};

struct StepOps {
    uint64_t step = 0;
    uint32_t first = 0, count = 0;  // into ReplayFile::ops
};

// One named value of the state digest; floats are kept as their bits so equality is exact.
enum class FieldKind : uint8_t { Bool = 0, Int = 1, Float = 2 };
struct FieldValue {
    FieldKind kind = FieldKind::Int;
    uint64_t bits = 0;
    bool operator==(const FieldValue&) const = default;
};
std::string format_field(const FieldValue& v);

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Int;
};
// A checkpoint lists only what changed since the one before.
struct FieldChange {
    uint32_t field = 0;
    bool removed = false;
    uint64_t bits = 0;
};
struct Checkpoint {
    uint64_t step = 0;
    uint64_t hash = 0;
    uint32_t first = 0, count = 0;  // into ReplayFile::changes
};

struct Header {
    uint32_t format_version = kFormatVersion;
    std::string game_version;
    std::string recorder;  // what recorded it: "autoplay", "play"
    std::string frontend;  // the menu variant: "classic", "alternate"
    uint64_t seed = 1;
    double dt = 1.0 / 60;
    uint32_t checkpoint_every = 60;  // steps between two digests
    uint64_t content_hash = 0;
    std::vector<std::pair<std::string, int32_t>> save;  // the save's keys at the start, in key order
};

struct ReplayFile {
    Header header;
    std::vector<Op> ops;
    std::vector<StepOps> steps;  // in step order, each step once
    std::vector<std::string> texts;
    std::vector<FieldDef> fields;
    std::vector<FieldChange> changes;
    std::vector<Checkpoint> checkpoints;
    uint64_t total_steps = 0;
    bool truncated = false;  // cut short, read as far as it is whole
};

// A digest entry as the recorder hands it over.
struct DigestEntry {
    std::string name;
    FieldValue value;
};

// Streams a replay to a file: the header at once, a block at each checkpoint, the end mark at
// finish(). Each block is flushed, so a crash loses at most the last second.
class ReplayWriter {
  public:
    ReplayWriter() = default;
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;
    ~ReplayWriter();

    // To a file (created or replaced); false with `error` when it cannot be written.
    bool open(const std::string& path, const Header& header, std::string& error);
    // To memory only (tests, and the rotating copy's sizing); bytes() holds the file.
    void open_memory(const Header& header);

    // The ops of one step; steps come in increasing order. `texts[i]`: the path of a Press op, or of
    // an Input op's press (empty: none).
    void ops(uint64_t step, const Op* ops, std::size_t count, const std::string* texts);
    void checkpoint(uint64_t step, uint64_t hash, const std::vector<DigestEntry>& digest);
    // Writes the end mark; false when a write failed at any point.
    bool finish(uint64_t total_steps, std::string& error);

    const std::string& bytes() const { return file_; }
    std::size_t size() const { return written_ + block_.size(); }

  private:
    void flush_block(uint8_t type);
    void text(const std::string& t);
    void emit(std::string_view bytes);

    std::FILE* out_ = nullptr;
    bool memory_ = false;
    bool failed_ = false;
    std::string path_;
    std::string file_;  // memory mode: the whole file
    std::size_t written_ = 0;
    ByteWriter block_;
    ByteWriter frame_;
    ByteModel model_;
    uint8_t ctx_ = 0;
    std::string coded_;
    uint64_t last_step_ = 0;
    Controls prev_;
    uint8_t last_mask_ = 0;
    uint8_t last_in_mask_ = 0;
    InputValues prev_in_;
    std::map<std::string, uint32_t, std::less<>> text_ids_;
    std::map<std::string, uint32_t, std::less<>> field_ids_;
    // The digest lists its fields in the same order every time: the id each place had last time, and
    // each id's name (the map's own key), so that a field is looked up by name only when it moved.
    std::vector<uint32_t> ids_by_place_;
    std::vector<const std::string*> field_names_;
    std::vector<FieldValue> values_;
    std::vector<char> present_;
    std::vector<char> seen_;
    struct PendingSet {
        uint32_t id;
        bool fresh;
        const DigestEntry* e;
    };
    std::vector<PendingSet> sets_;
};

// Reads a whole replay. Refuses (with a message naming what is wrong and where) a file that is not a
// replay, is of another format version, or is damaged or truncated.
// `keep_truncated`: a file cut short is read up to its last whole block (`truncated` set, `error` says
// where it stops) instead of refused.
// `memory`: what the decoded steps may take; a file that needs more is refused (at the default, some
// fifteen hours of play with an input at every step).
inline constexpr std::size_t kReplayMemory = 256u << 20;
std::optional<ReplayFile> read_replay(std::string_view bytes, std::string& error, bool keep_truncated = false,
                                      std::size_t memory = kReplayMemory);
std::optional<ReplayFile> read_replay_file(const std::string& path, std::string& error,
                                           bool keep_truncated = false);

// The file's bytes again, as the writer would have written them (for tools that edit a recording).
std::string encode_replay(const ReplayFile& file);

}  // namespace commando::replay
