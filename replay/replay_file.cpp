/*
 * Turns a session into a compact, checksummed byte stream and back. On the way out, ops() and
 * checkpoint() append entries to block_ as differences from what went before; a checkpoint closes
 * the block, which flush_block() range-codes, frames and emits to a file or to memory. On the way
 * in, read_replay() checks and unpacks the frames, and a Decoder rebuilds the same running state
 * while validating what it reads. Writer and reader must update that shared history (last step,
 * masks, previous values, path and field numbers, byte model) in the same order, or what follows
 * the first slip decodes wrongly.
 */
#include "replay/replay_file.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/compat.h"
#include "platform/value.h"
#include "replay/range_coder.h"

namespace commando::replay {

namespace {

// Block types. A file is: magic, version, 'H', then 'S' blocks, then 'E'.
constexpr uint8_t kHeaderBlock = 'H';
// The one type that is range-coded; its payload starts with the unpacked size.
constexpr uint8_t kStepsBlock = 'S';
constexpr uint8_t kEndBlock = 'E';
// What an entry of a steps block holds: the low three bits of its head.
constexpr uint64_t kOpsEntry = 0;  // a count, then each op with its kind
// The digest's hash, the ids of fields that went away, then the fields that are new or changed.
constexpr uint64_t kCheckpointEntry = 1;
constexpr uint64_t kControlsEntry = 2;       // one controls op: its mask and values
constexpr uint64_t kSameMaskEntry = 3;       // one controls op with the mask of the one before: values
constexpr uint64_t kInputEntry = 4;          // one input op: its mask and values
constexpr uint64_t kSameInputMaskEntry = 5;  // one input op with the mask of the one before: values
// A head is the steps since the entry before, shifted by 3, plus the tag: a checkpoint two steps
// on is 2 * 8 + 1 = 17.
constexpr int kHeadShift = 3;

// Limits that keep a hostile file from asking for absurd memory.
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxText = 1024;
// Bounds the length a frame claims, checked before its payload is taken.
constexpr std::size_t kMaxBlock = 4u << 20;
// A steps block holds one checkpoint's worth of play: a few kilobytes at 60 steps a second, some
// hundreds at the finest frame time.
constexpr std::size_t kMaxPlain = 1u << 20;
constexpr std::size_t kMaxFields = 1u << 16;
constexpr std::size_t kMaxTexts = 1u << 16;
constexpr uint64_t kMaxStep = uint64_t{1} << 40;
constexpr std::size_t kMaxFile = 256u << 20;  // years of play

uint32_t fbits(float f) {
    return platform::bit_cast<uint32_t>(f);
}

// A float as the difference of its bits from the one before: a small change is a short number.
void put_float(ByteWriter& w, float prev, float now) {
    // From 1.0 (bits 0x3F800000) to the next float up this writes 1. The subtraction is done in 64
    // bits because the difference of two bit patterns can exceed an int32_t.
    w.svarint(static_cast<int64_t>(fbits(now)) - static_cast<int64_t>(fbits(prev)));
}
float get_float(ByteReader& r, float prev) {
    int64_t v = static_cast<int64_t>(fbits(prev)) + r.svarint();
    // A sum outside 32 bits is no float's pattern. The reader is marked failed, so callers learn
    // of it from r.ok() and not from the 0 returned.
    if (v < 0 || v > UINT32_MAX) {
        r.fail();
        return 0;
    }
    return platform::bit_cast<float>(static_cast<uint32_t>(v));
}

// Writes a digest field against its previous bits, which get_value() must be given too: 0 for a
// field that is new or was removed.
void put_value(ByteWriter& w, FieldKind kind, uint64_t prev, uint64_t now) {
    switch (kind) {
        case FieldKind::Bool:
            w.u8(static_cast<uint8_t>(now));
            break;
        case FieldKind::Int:
            // The unsigned subtraction may wrap: 3 to 1 gives 2^64 - 2, written as -2, and
            // get_value() wraps back to 1 when adding it.
            w.svarint(static_cast<int64_t>(now - prev));
            break;
        case FieldKind::Float:
            w.svarint(static_cast<int64_t>(now) - static_cast<int64_t>(prev));
            break;
    }
}

// The inverse of put_value(). `out` is set even when the result is false, so it counts only on
// true.
bool get_value(ByteReader& r, FieldKind kind, uint64_t prev, uint64_t& out) {
    switch (kind) {
        case FieldKind::Bool: {
            uint8_t b = r.u8();
            out = b;
            return r.ok() && b <= 1;
        }
        case FieldKind::Int:
            out = prev + static_cast<uint64_t>(r.svarint());
            return r.ok();
        case FieldKind::Float: {
            int64_t v = static_cast<int64_t>(prev) + r.svarint();
            out = static_cast<uint64_t>(v);
            return r.ok() && v >= 0 && v <= UINT32_MAX;
        }
    }
    return false;
}

}  // namespace

// An Int's bits are a 64-bit two's complement number; a Float's pattern sits in the low 32 bits.
std::string format_field(const FieldValue& v) {
    switch (v.kind) {
        case FieldKind::Bool:
            return v.bits ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(static_cast<int64_t>(v.bits));
        case FieldKind::Float:
            return platform::format_float(platform::bit_cast<float>(static_cast<uint32_t>(v.bits)));
    }
    return "?";
}

// ------------------------------------------------------------------ writing

ReplayWriter::~ReplayWriter() {
    // Reached with a file still open when finish() was not called: no end mark is written, so the
    // file reads back as truncated.
    if (out_) std::fclose(out_);
}

bool ReplayWriter::open(const std::string& path, const Header& header, std::string& error) {
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    path_ = path;
    open_memory(header);
    // From here emit() writes to the file and not to file_.
    memory_ = false;
    // open_memory put the start in file_; hand it to the file
    std::string start = std::move(file_);
    file_.clear();
    // open_memory() has already counted the start, and emitting it again below would count it
    // twice.
    written_ = 0;
    emit(start);
    if (failed_) {
        // errno is saved first, since building the message or closing the file may change it.
        const int e = errno;
        error = path + ": cannot be written: " + std::strerror(e);
        // a file that could not take even its start is no recording: not left behind (a device
        // named as the file stays, of course)
        std::fclose(out_);
        out_ = nullptr;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Starts a recording: magic and version stand bare, then the header goes out as the first block.
// The model, the path and field numbers and last_step_ are not reset, so a writer serves one
// recording.
void ReplayWriter::open_memory(const Header& h) {
    memory_ = true;
    file_.clear();
    written_ = 0;
    ByteWriter start;
    start.raw(kMagic);
    start.varint(kFormatVersion);
    emit(start.bytes());
    block_.clear();
    block_.str(h.game_version);
    block_.str(h.recorder);
    block_.str(h.frontend);
    block_.varint(h.seed);
    block_.f64(h.dt);
    block_.varint(h.checkpoint_every);
    block_.fixed(h.content_hash, 8);
    block_.varint(h.save.size());
    for (const auto& [k, v] : h.save) {
        block_.str(k);
        block_.svarint(v);
    }
    // Decoder::header() reads these fields in the same order and refuses bytes left over, so a
    // field added here needs its twin there and a new format version.
    flush_block(kHeaderBlock);
}

// Flushes after each write, so blocks already emitted outlive a crash of the game. After a failed
// write nothing more goes to the file, and finish() reports it.
void ReplayWriter::emit(std::string_view bytes) {
    if (memory_) {
        file_.append(bytes);
    } else if (out_ && !failed_) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() || std::fflush(out_) != 0)
            failed_ = true;
    }
    written_ += bytes.size();
}

// Frames block_ as type, payload length, payload and checksum, emits it and empties block_ for the
// next one.
void ReplayWriter::flush_block(uint8_t type) {
    frame_.clear();
    frame_.u8(type);
    if (type == kStepsBlock) {
        coded_.clear();
        ByteWriter size;
        size.varint(block_.size());
        // The unpacked size goes first and uncoded, because range_decode() has to be told how many
        // bytes to produce.
        coded_ = size.bytes();
        // The encoder starts anew for each block, while model_ and ctx_ carry over. Blocks must
        // therefore be coded in the order they are emitted.
        RangeEncoder().encode(model_, ctx_, block_.bytes(), coded_);
        frame_.varint(coded_.size());
        frame_.raw(coded_);
    } else {
        frame_.varint(block_.size());
        frame_.raw(block_.bytes());
    }
    // The sum covers type and length as well as payload, so damage to the frame itself is noticed
    // too.
    frame_.fixed(fnv32(frame_.bytes()), 4);
    emit(frame_.bytes());
    block_.clear();
}

// Adds one step's ops to the block; texts runs parallel to ops. The step must not lie before the
// last entry's, as the unsigned difference in the head would wrap.
void ReplayWriter::ops(uint64_t step, const Op* ops, std::size_t count, const std::string* texts) {
    if (count == 0) return;
    // Most steps only turn the aim: such a step is its head, at most a mask, and the changed values.
    const bool lone = count == 1 && (ops[0].kind == OpKind::Controls || ops[0].kind == OpKind::Input);
    uint64_t tag = kOpsEntry;
    if (lone && ops[0].kind == OpKind::Controls)
        tag = ops[0].mask == last_mask_ ? kSameMaskEntry : kControlsEntry;
    else if (lone)
        tag = ops[0].mask == last_in_mask_ ? kSameInputMaskEntry : kInputEntry;
    // One step after the last entry, a lone controls op with an unchanged mask gets the head (1 <<
    // 3) | 3 = 11, and its mask is left out.
    block_.varint(((step - last_step_) << kHeadShift) | tag);
    last_step_ = step;
    if (!lone) block_.varint(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Op& op = ops[i];
        if (!lone) block_.u8(static_cast<uint8_t>(op.kind));
        switch (op.kind) {
            case OpKind::Input: {
                if (tag != kSameInputMaskEntry) block_.u8(op.mask);
                // Kept up to date for ops inside a counted entry as well, because the reader does
                // the same and a later same-mask entry refers to it.
                last_in_mask_ = op.mask;
                const InputValues& v = op.in;
                if (op.mask & kInMoveX) put_float(block_, prev_in_.move_x, v.move_x);
                if (op.mask & kInMoveZ) put_float(block_, prev_in_.move_z, v.move_z);
                if (op.mask & kInYaw) put_float(block_, prev_in_.yaw_delta, v.yaw_delta);
                if (op.mask & kInPitch) put_float(block_, prev_in_.pitch_delta, v.pitch_delta);
                if (op.mask & kInButtons) block_.varint(v.buttons);
                if (op.mask & kInPress) {
                    // Number 0 says that nothing is pressed; paths count from 1.
                    if (texts[i].empty())
                        block_.varint(0);
                    else
                        text(texts[i]);
                }
                // The whole input becomes the base, while the reader updates only masked fields.
                // The two agree as long as the mask names each field that differs from the op
                // before, as Recorder::input() sees to.
                prev_in_ = v;
                break;
            }
            case OpKind::Controls: {
                if (tag != kSameMaskEntry) block_.u8(op.mask);
                last_mask_ = op.mask;
                for (int a = 0; a < 3; ++a)
                    if (op.mask & (kMoveX << a)) {
                        put_float(block_, prev_.move[a], op.c.move[a]);
                        // The base moves only for what was written, just as the reader's does.
                        prev_.move[a] = op.c.move[a];
                    }
                if (op.mask & kYaw) put_float(block_, prev_.yaw, op.c.yaw), prev_.yaw = op.c.yaw;
                if (op.mask & kPitch) put_float(block_, prev_.pitch, op.c.pitch), prev_.pitch = op.c.pitch;
                if (op.mask & kSprint) block_.u8(op.c.sprint);
                if (op.mask & kFireHeld) block_.u8(op.c.fire);
                break;
            }
            case OpKind::SwitchWeapon:
            case OpKind::LoadScene:
                block_.svarint(op.arg);
                break;
            case OpKind::Press: {
                text(texts[i]);
                break;
            }
            // The other kinds have no payload: the kind byte in the entry says it all.
            default:
                break;
        }
    }
}

// A path by number, 1 up: a number one past the highest so far brings the path with it.
void ReplayWriter::text(const std::string& t) {
    auto it = text_ids_.find(t);
    if (it != text_ids_.end()) {
        block_.varint(it->second + 1);
        return;
    }
    const auto id = static_cast<uint32_t>(text_ids_.size());
    text_ids_.emplace(t, id);
    block_.varint(id + 1);
    // Cut to the longest text the reader accepts.
    block_.str(t.substr(0, kMaxText));
}

// Writes a digest as its difference from the one before: the ids that vanished, then the fields
// that are new or changed. It closes the block, so a recording cut short keeps its play up to a
// checkpoint.
void ReplayWriter::checkpoint(uint64_t step, uint64_t hash, const std::vector<DigestEntry>& digest) {
    block_.varint(((step - last_step_) << kHeadShift) | kCheckpointEntry);
    last_step_ = step;
    block_.fixed(hash, 8);
    // which fields this digest holds, by id
    std::fill(seen_.begin(), seen_.end(), 0);
    auto& sets = sets_;
    sets.clear();
    for (std::size_t place = 0; place < digest.size(); ++place) {
        const DigestEntry& e = digest[place];
        bool fresh = false;
        uint32_t id;
        // Digests tend to list their fields in the same order, so the id last seen at this place
        // is tried first; a matching name saves the lookup in field_ids_.
        if (place < ids_by_place_.size() && *field_names_[ids_by_place_[place]] == e.name) {
            id = ids_by_place_[place];
        } else {
            auto it = field_ids_.find(e.name);
            if (it == field_ids_.end()) {
                id = static_cast<uint32_t>(field_ids_.size());
                it = field_ids_.emplace(e.name, id).first;
                // Points at the key inside field_ids_ instead of copying it, so that container
                // must not move its keys as it grows.
                field_names_.push_back(&it->first);
                // A new field starts absent with bits 0, the base the reader also uses for its
                // first value.
                values_.push_back({e.value.kind, 0});
                present_.push_back(0);
                seen_.push_back(0);
                fresh = true;
            } else {
                id = it->second;
            }
            if (place < ids_by_place_.size())
                ids_by_place_[place] = id;
            else
                ids_by_place_.push_back(id);
        }
        seen_[id] = 1;
        if (values_[id].kind != e.value.kind) continue;  // a name keeps its kind
        // A field that returns after a removal is listed even if its value is 0 and equals the
        // reset bits, because the reader has to mark it present again.
        if (!present_[id] || values_[id].bits != e.value.bits) sets.push_back({id, fresh, &e});
    }
    // Counts the fields held before but not in this digest; the count must precede the ids.
    uint64_t removed = 0;
    for (std::size_t id = 0; id < present_.size(); ++id)
        removed += present_[id] && !seen_[id];
    block_.varint(removed);
    for (std::size_t id = 0; id < present_.size(); ++id)
        if (present_[id] && !seen_[id]) {
            block_.varint(id);
            present_[id] = 0;
            // The reader also resets a removed field to 0, so a later return is coded from the
            // same base.
            values_[id].bits = 0;
        }
    block_.varint(sets.size());
    for (const PendingSet& s : sets) {
        block_.varint(s.id);
        // New ids are handed out in the order these sets are written, so the reader meets a new
        // field as exactly its next number and knows that a name and kind follow.
        if (s.fresh) {
            block_.str(s.e->name.substr(0, kMaxName));
            block_.u8(static_cast<uint8_t>(s.e->value.kind));
        }
        put_value(block_, s.e->value.kind, values_[s.id].bits, s.e->value.bits);
        values_[s.id].bits = s.e->value.bits;
        present_[s.id] = 1;
    }
    flush_block(kStepsBlock);
}

bool ReplayWriter::finish(uint64_t total_steps, std::string& error) {
    // Entries left since the last checkpoint still need a block of their own before the end mark.
    if (block_.size() > 0) flush_block(kStepsBlock);
    block_.varint(total_steps);
    flush_block(kEndBlock);
    if (out_) {
        // Closing can report a write error that earlier calls did not, so it counts as a failure
        // as well.
        if (std::fclose(out_) != 0) failed_ = true;
        out_ = nullptr;
    }
    if (failed_) {
        error = (path_.empty() ? std::string("replay") : path_) + ": write failed";
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ reading

namespace {

// Rebuilds a replay from unpacked blocks, its running state mirroring the writer's. A false from a
// method makes read_replay() refuse the file; `error` adds the reason where one was set.
struct Decoder {
    explicit Decoder(std::size_t memory_limit) : memory(memory_limit) {}
    ReplayFile f;
    uint64_t step = 0;
    bool any_step = false;
    Controls prev;
    uint8_t last_mask = 0;
    uint8_t last_in_mask = 0;
    InputValues prev_in;
    std::set<std::string, std::less<>> field_names, text_set;  // each defined once
    bool any_entry = false;
    std::vector<uint64_t> values;
    std::vector<char> present;
    std::string error;
    const std::size_t memory;
    // Members are initialised in the order they are declared, so `memory` has to stay above this
    // line.
    std::size_t budget = memory;
    // The step after the last checkpoint: a recording writes one every `checkpoint_every` steps, so
    // nothing it holds lies further than that past the one before.
    uint64_t checked_to = 0;

    // Called before the vectors grow by a count taken from the file. It covers ops, steps,
    // checkpoints and changes; paths and field names have limits of their own.
    bool spend(std::size_t bytes) {
        if (bytes > budget) {
            error = "its steps take more memory than a replay may (" + std::to_string(memory >> 10) + " KiB)";
            return false;
        }
        budget -= bytes;
        return true;
    }
    bool within_a_checkpoint(uint64_t at) {
        // With a spacing of 60 and a checkpoint at step 59, checked_to is 60: steps 60 to 119 pass
        // and 120 is refused.
        if (at < checked_to + f.header.checkpoint_every) return true;
        error = "step " + std::to_string(at) + " lies more than " +
                std::to_string(f.header.checkpoint_every) + " steps past its last checkpoint";
        return false;
    }

    bool header(std::string_view payload) {
        ByteReader r(payload);
        Header& h = f.header;
        h.game_version = std::string(r.str(kMaxName));
        h.recorder = std::string(r.str(kMaxName));
        h.frontend = std::string(r.str(kMaxName));
        h.seed = r.varint();
        h.dt = r.f64();
        uint64_t every = r.varint();
        h.content_hash = r.fixed(8);
        uint64_t n = r.varint();
        // An entry of the save takes at least one byte, so a count above the bytes left is false
        // and the loop stays bounded by the input.
        if (!r.ok() || n > r.left()) return false;
        for (uint64_t i = 0; i < n && r.ok(); ++i) {
            std::string key(r.str(kMaxName));
            int64_t v = r.svarint();
            if (v < INT32_MIN || v > INT32_MAX) return false;
            h.save.emplace_back(std::move(key), static_cast<int32_t>(v));
        }
        if (!r.ok() || !r.at_end()) return false;
        // Written as a negated range so that a NaN is refused too. The comma sets the message and
        // then returns false.
        if (!(h.dt > 0 && h.dt <= 3600)) return error = "its frame time is out of range", false;
        // With a spacing of 0 no step would be within reach of a checkpoint.
        if (every == 0 || every > 1u << 20) return error = "its checkpoint spacing is out of range", false;
        h.checkpoint_every = static_cast<uint32_t>(every);
        return true;
    }

    // A path's number (0: none); the first use of a number brings its path.
    bool text(ByteReader& r, uint32_t& id) {
        uint64_t n = r.varint();
        // With two paths known, 1 and 2 refer back to them, 3 brings a new one and 4 is refused.
        if (!r.ok() || n > f.texts.size() + 1) return false;
        if (n == f.texts.size() + 1) {
            if (f.texts.size() >= kMaxTexts) return false;
            f.texts.emplace_back(r.str(kMaxText));
            // The writer gives a path one number for good, so a path defined twice is refused.
            if (!r.ok() || !text_set.insert(f.texts.back()).second) return false;
        }
        id = static_cast<uint32_t>(n);
        return true;
    }

    // `kind` 0: the op's kind comes first; `mask` 0: a controls or input op's mask comes next.
    bool op(ByteReader& r, Op& op, uint8_t kind, uint8_t mask) {
        uint8_t k = kind ? kind : r.u8();
        if (!r.ok() || k == 0 || k > kLastOp) return false;
        op.kind = static_cast<OpKind>(k);
        switch (op.kind) {
            case OpKind::Controls:
                op.mask = mask ? mask : r.u8();
                // An empty mask is refused: the writer has no use for such an op, and 0 passed as
                // `mask` means that the mask is still to be read.
                if (op.mask == 0 || (op.mask & ~kAllControls)) return false;
                last_mask = op.mask;
                for (int a = 0; a < 3; ++a)
                    if (op.mask & (kMoveX << a)) prev.move[a] = get_float(r, prev.move[a]);
                if (op.mask & kYaw) prev.yaw = get_float(r, prev.yaw);
                if (op.mask & kPitch) prev.pitch = get_float(r, prev.pitch);
                if (op.mask & kSprint) {
                    uint8_t b = r.u8();
                    if (b > 1) return false;
                    prev.sprint = b;
                }
                if (op.mask & kFireHeld) {
                    uint8_t b = r.u8();
                    if (b > 1) return false;
                    prev.fire = b;
                }
                // The op gets the full controls and not just the masked ones, so it can be used
                // without going back over earlier ops.
                op.c = prev;
                // what a player's hands can give: a move within -1..1, a finite aim
                for (float m : prev.move)
                    if (!(m >= -1 && m <= 1)) return false;
                return r.ok() && std::isfinite(prev.yaw) && std::isfinite(prev.pitch);
            case OpKind::SwitchWeapon:
            case OpKind::LoadScene: {
                int64_t v = r.svarint();
                if (v < INT32_MIN || v > INT32_MAX) return false;
                op.arg = static_cast<int32_t>(v);
                return r.ok();
            }
            case OpKind::Press: {
                uint32_t id = 0;
                // A press must name its object, so number 0 is refused here. op.text is the index
                // into f.texts, one less than the number.
                if (!text(r, id) || id == 0) return false;
                op.text = id - 1;
                return true;
            }
            case OpKind::Input: {
                op.mask = mask ? mask : r.u8();
                if (op.mask == 0 || (op.mask & ~kAllInput)) return false;
                last_in_mask = op.mask;
                InputValues& v = prev_in;
                if (op.mask & kInMoveX) v.move_x = get_float(r, v.move_x);
                if (op.mask & kInMoveZ) v.move_z = get_float(r, v.move_z);
                if (op.mask & kInYaw) v.yaw_delta = get_float(r, v.yaw_delta);
                if (op.mask & kInPitch) v.pitch_delta = get_float(r, v.pitch_delta);
                if (op.mask & kInButtons) {
                    uint64_t b = r.varint();
                    // The buttons are held in 16 bits; a larger number would lose bits in the
                    // cast.
                    if (b > 0xffff) return false;
                    v.buttons = static_cast<uint16_t>(b);
                }
                // v.press stays from op to op: without kInPress in the mask, the press of the
                // input before still holds.
                if ((op.mask & kInPress) && !text(r, v.press)) return false;
                op.in = v;
                // 0 can mean the first path or none at all, so in.press must be looked at before
                // op.text is used.
                op.text = v.press ? v.press - 1 : 0;
                return r.ok() && std::isfinite(v.move_x) && std::isfinite(v.move_z) &&
                       std::isfinite(v.yaw_delta) && std::isfinite(v.pitch_delta);
            }
            default:
                return true;
        }
    }

    bool advance(uint64_t delta) {
        // delta is tested by itself first: with both numbers at most 2^40 the sum cannot wrap.
        if (delta > kMaxStep || step + delta > kMaxStep) return false;
        step += delta;
        return within_a_checkpoint(step);
    }

    // Reads one unpacked block, entry by entry, into f. Each entry moves `step` on by its head's
    // difference, then adds ops or a checkpoint.
    bool steps(std::string_view payload) {
        ByteReader r(payload);
        while (r.ok() && !r.at_end()) {
            uint64_t head = r.varint();
            if (!r.ok() || !advance(head >> kHeadShift)) return false;
            any_entry = true;
            // The low three bits are the tag: head 17 gives 17 & 7 = 1, a checkpoint, and 17 >> 3
            // = 2 steps on.
            const uint64_t tag = head & ((1u << kHeadShift) - 1);
            if (tag > kSameInputMaskEntry) return false;
            if (tag != kCheckpointEntry) {
                if (!f.steps.empty() && f.steps.back().step >= step) return false;  // one entry a step
                // A repeated mask needs an earlier one; a 0 handed to op() would make it read a
                // mask that was not written.
                if (tag == kSameMaskEntry && last_mask == 0) return false;
                if (tag == kSameInputMaskEntry && last_in_mask == 0) return false;
                uint64_t n = tag == kOpsEntry ? r.varint() : 1;
                // An op takes at least one byte, so this bounds n before it is multiplied in the
                // memory check below.
                if (!r.ok() || n == 0 || n > r.left()) return false;
                if (!spend(sizeof(StepOps) + n * sizeof(Op))) return false;
                // Ops of all steps share one vector; a step keeps the index of its first op and
                // their number.
                StepOps s{step, static_cast<uint32_t>(f.ops.size()), static_cast<uint32_t>(n)};
                uint8_t kind = 0, mask = 0;
                if (tag == kControlsEntry || tag == kSameMaskEntry)
                    kind = static_cast<uint8_t>(OpKind::Controls);
                if (tag == kInputEntry || tag == kSameInputMaskEntry)
                    kind = static_cast<uint8_t>(OpKind::Input);
                if (tag == kSameMaskEntry) mask = last_mask;
                if (tag == kSameInputMaskEntry) mask = last_in_mask;
                for (uint64_t i = 0; i < n; ++i) {
                    Op o;
                    if (!op(r, o, kind, mask)) return false;
                    f.ops.push_back(o);
                }
                f.steps.push_back(s);
                continue;
            }
            // Checkpoints must move strictly forward among themselves, though one may share its
            // step with an ops entry.
            if (!f.checkpoints.empty() && f.checkpoints.back().step >= step) return false;
            // Allows the steps after this checkpoint a full spacing again.
            checked_to = step + 1;
            Checkpoint c{step, r.fixed(8), static_cast<uint32_t>(f.changes.size()), 0};
            uint64_t removed = r.varint();
            if (!r.ok() || removed > present.size()) return false;
            if (!spend(sizeof(Checkpoint) + removed * sizeof(FieldChange))) return false;
            for (uint64_t i = 0; i < removed; ++i) {
                uint64_t id = r.varint();
                // Only a field now present can go away. Clearing its mark also makes a second
                // removal in the same list fail.
                if (!r.ok() || id >= present.size() || !present[id]) return false;
                present[id] = 0;
                values[id] = 0;
                f.changes.push_back({static_cast<uint32_t>(id), true, 0});
            }
            uint64_t n = r.varint();
            if (!r.ok() || n > r.left() || !spend(n * sizeof(FieldChange))) return false;
            for (uint64_t i = 0; i < n; ++i) {
                uint64_t id = r.varint();
                // An id equal to the number of known fields defines the next one; a higher id
                // would leave a gap.
                if (!r.ok() || id > f.fields.size()) return false;
                if (id == f.fields.size()) {
                    if (f.fields.size() >= kMaxFields) return false;
                    std::string name(r.str(kMaxName));
                    uint8_t kind = r.u8();
                    if (!r.ok() || kind > 2 || !field_names.insert(name).second) return false;
                    f.fields.push_back({std::move(name), static_cast<FieldKind>(kind)});
                    values.push_back(0);
                    present.push_back(0);
                }
                uint64_t bits;
                if (!get_value(r, f.fields[id].kind, values[id], bits)) return false;
                // Kept as the base for this field's next difference.
                values[id] = bits;
                present[id] = 1;
                f.changes.push_back({static_cast<uint32_t>(id), false, bits});
            }
            // Removals and sets lie side by side in f.changes, and the count takes in both.
            c.count = static_cast<uint32_t>(f.changes.size() - c.first);
            f.checkpoints.push_back(c);
        }
        return r.ok();
    }
};

// A session cut short (the game crashed, the disk filled): its whole blocks run to its last checkpoint.
std::optional<ReplayFile> keep(Decoder& d, bool have_header, bool keep_truncated) {
    if (!keep_truncated || !have_header) return std::nullopt;
    d.f.truncated = true;
    // Without an end mark the length is taken from the last entry read: an entry at step 119 gives
    // 120 steps.
    d.f.total_steps = d.any_entry ? d.step + 1 : 0;
    return std::move(d.f);
}

}  // namespace

// Parses a whole replay from memory. With keep_truncated, a recording cut short comes back
// together with a message in `error`, so success is told by the result and not by an empty error.
std::optional<ReplayFile> read_replay(std::string_view bytes, std::string& error, bool keep_truncated,
                                      std::size_t memory) {
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
        error = "not a replay file (it does not start with the replay mark)";
        return std::nullopt;
    }
    ByteReader top(bytes.substr(kMagic.size()));
    uint64_t version = top.varint();
    if (!top.ok()) {
        error = top.ran_out() ? "truncated: it ends inside its format version"
                              : "damaged: its format version is not a number";
        return std::nullopt;
    }
    if (version != kFormatVersion) {
        error = "replay format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(kFormatVersion);
        return std::nullopt;
    }
    Decoder d(memory);
    // Model and context live outside the loop because they carry on from one steps block to the
    // next.
    ByteModel model;
    uint8_t ctx = 0;
    std::string plain;
    bool have_header = false, ended = false;
    const std::size_t base = kMagic.size();
    while (!top.at_end()) {
        // Counted from the start of the file, magic included, for use in messages.
        const std::size_t at = base + top.pos();
        auto where = [&] { return " at byte " + std::to_string(at); };
        auto truncated = [&]() -> std::optional<ReplayFile> {
            error = "truncated" + where() + ": the recording stops after step " + std::to_string(d.step + 1);
            return keep(d, have_header, keep_truncated);
        };
        if (ended) {
            error = "damaged: bytes follow its end mark" + where();
            return std::nullopt;
        }
        const std::size_t start = top.pos();
        uint8_t type = top.u8();
        uint64_t len = top.varint();
        // A length that is malformed means damage, while one that runs out of bytes means the
        // recording was cut short; only the second can be kept.
        if (!top.ok() && !top.ran_out()) {
            error = "damaged: the length of the block" + where() + " is not a number";
            return std::nullopt;
        }
        if (!top.ok()) return truncated();
        // Tested before the payload is taken, so an absurd length is reported as damage and not as
        // a truncated file.
        if (len > kMaxBlock) {
            error = "damaged: a block of " + std::to_string(len) + " bytes" + where();
            return std::nullopt;
        }
        std::string_view payload = top.take(len);
        uint64_t sum = top.fixed(4);
        if (!top.ok()) return truncated();
        // From the type byte to the payload's end, without the 4 bytes of the sum: the same bytes
        // flush_block() hashed.
        std::string_view framed = bytes.substr(base + start, top.pos() - start - 4);
        if (fnv32(framed) != static_cast<uint32_t>(sum)) {
            error = "damaged: the block" + where() + " fails its checksum";
            return std::nullopt;
        }
        bool good = false;
        // The header must come first and once; a block of another type, or out of its place,
        // leaves `good` false.
        if (type == kHeaderBlock && !have_header) {
            good = d.header(payload);
            have_header = true;
        } else if (type == kStepsBlock && have_header) {
            ByteReader r(payload);
            const uint64_t size = r.varint();
            // The claimed size is checked before range_decode() reserves that much memory.
            if (r.ok() && size > kMaxPlain)
                d.error = "it unpacks to " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(kMaxPlain >> 20) + " MiB a block holds";
            else if (r.ok()) {
                range_decode(model, ctx, payload.substr(r.pos()), size, plain);
                good = d.steps(plain);
            }
        } else if (type == kEndBlock && have_header) {
            ByteReader r(payload);
            // A count and not a step number: 60 means steps 0 to 59 ran, so it must be greater
            // than the last entry's step.
            d.f.total_steps = r.varint();
            // every step that holds something is one the recording ran
            good = r.ok() && r.at_end() && d.f.total_steps <= kMaxStep &&
                   (!d.any_entry || d.f.total_steps > d.step) &&
                   (d.f.total_steps == 0 || d.within_a_checkpoint(d.f.total_steps - 1));
            ended = true;
        }
        if (!good) {
            error = "damaged: the block" + where() + " does not read as a replay's" +
                    (d.error.empty() ? std::string() : ": " + d.error);
            return std::nullopt;
        }
    }
    if (!have_header) {
        error = "truncated: it has no header";
        return std::nullopt;
    }
    // The bytes ran out exactly between two blocks, so no single block was found incomplete.
    if (!ended) {
        error = "truncated at byte " + std::to_string(bytes.size()) + ": the recording stops after step " +
                std::to_string(d.step + 1) + " without its end mark";
        return keep(d, have_header, keep_truncated);
    }
    return std::move(d.f);
}

// Writes a parsed replay out again by feeding its steps and checkpoints, merged in step order,
// through a memory writer.
std::string encode_replay(const ReplayFile& f) {
    ReplayWriter w;
    w.open_memory(f.header);
    // f holds only the changes between checkpoints, while the writer wants full digests, so the
    // current value of each field is kept here.
    std::vector<FieldValue> values(f.fields.size());
    std::vector<char> present(f.fields.size(), 0);
    std::vector<DigestEntry> digest;
    std::vector<std::string> texts;
    std::size_t s = 0, c = 0;
    while (s < f.steps.size() || c < f.checkpoints.size()) {
        // a step's inputs come before its checkpoint
        if (s < f.steps.size() && (c >= f.checkpoints.size() || f.steps[s].step <= f.checkpoints[c].step)) {
            const StepOps& st = f.steps[s++];
            // Rebuilds the texts parallel to the ops; those without a path keep an empty string.
            texts.assign(st.count, std::string());
            for (uint32_t i = 0; i < st.count; ++i)
                if (f.ops[st.first + i].kind == OpKind::Press ||
                    (f.ops[st.first + i].kind == OpKind::Input && f.ops[st.first + i].in.press))
                    texts[i] = f.texts[f.ops[st.first + i].text];
            w.ops(st.step, &f.ops[st.first], st.count, texts.data());
            continue;
        }
        const Checkpoint& cp = f.checkpoints[c++];
        for (uint32_t i = 0; i < cp.count; ++i) {
            const FieldChange& ch = f.changes[cp.first + i];
            present[ch.field] = !ch.removed;
            values[ch.field] = {f.fields[ch.field].kind, ch.bits};
        }
        // The digest is built in order of field id, which need not be the order it was recorded
        // in, so the stored hash is passed on and not computed again.
        digest.clear();
        for (std::size_t id = 0; id < f.fields.size(); ++id)
            if (present[id]) digest.push_back({f.fields[id].name, values[id]});
        w.checkpoint(cp.step, cp.hash, digest);
    }
    std::string error;
    // A writer in memory has no file write that could fail, so the error is not looked at.
    w.finish(f.total_steps, error);
    return w.bytes();
}

std::optional<ReplayFile> read_replay_file(const std::string& path, std::string& error, bool keep_truncated) {
    error.clear();
    // Non-blocking, so a pipe planted at the name cannot hold the open; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string bytes;
    // Asks about the open descriptor and not the path, so the checks concern the very file that is
    // read below.
    if (::fstat(fd, &st) != 0) {
        error = path + ": cannot be read: " + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = path + ": cannot be read: it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        error = path + ": not a replay file: it is a device or a pipe, not a file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxFile) {
        error = path + ": not a replay file: " + std::to_string(st.st_size) +
                " bytes is more than a replay holds";
    } else {
        // read to the end, though no further than a replay can be (the file may grow meanwhile)
        char buf[65536];
        while (bytes.size() <= kMaxFile) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before it got any data; it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = path + ": cannot be read: " + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        // The loop may overshoot the limit by up to one buffer, which is how a file that grew too
        // large shows here.
        if (error.empty() && bytes.size() > kMaxFile)
            error = path + ": not a replay file: it is more than a replay holds";
    }
    ::close(fd);
    if (!error.empty()) return std::nullopt;
    auto f = read_replay(bytes, error, keep_truncated);
    // A truncated replay that was kept also passes here: it is returned along with its message.
    if (!error.empty()) error = path + ": " + error;
    return f;
}

}  // namespace commando::replay
