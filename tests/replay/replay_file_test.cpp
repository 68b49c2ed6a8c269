// The replay file on its own: what is written reads back exactly, and anything that is not a whole
// replay of this format version is refused with a message saying what is wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "replay/range_coder.h"
#include "replay/replay_file.h"

namespace commando::replay {
namespace {

// Keeps the exact bit pattern in the low 32 bits, so -0.5f is stored as 0xbf000000 and no rounding
// can creep in.
FieldValue f32(float f) {
    return {FieldKind::Float, std::bit_cast<uint32_t>(f)};
}
// Negative numbers wrap to the top of the unsigned range, so -5 is stored as 2^64 - 5; reading it
// back as signed restores it.
FieldValue i64(int64_t v) {
    return {FieldKind::Int, static_cast<uint64_t>(v)};
}

Op op_of(OpKind kind, int32_t arg = 0) {
    Op op;
    op.kind = kind;
    op.arg = arg;
    return op;
}

Header sample_header() {
    Header h;
    h.game_version = "9.8.7";
    h.recorder = "autoplay";
    h.frontend = "alternate";
    h.seed = 18446744073709551615ull;
    h.dt = 1.0 / 60;
    h.checkpoint_every = 6;
    h.content_hash = 0x0123456789abcdefull;
    h.save = {{"Cash", -5}, {"Game Type", 2147483647}, {"Unlocked_level", 7}};
    return h;
}

// A few steps with every kind of input, and checkpoints where fields come, change and go.
std::string sample_bytes() {
    ReplayWriter w;
    w.open_memory(sample_header());
    auto controls = [](uint8_t mask, Controls c) {
        Op op;
        op.kind = OpKind::Controls;
        op.mask = mask;
        op.c = c;
        return op;
    };
    Controls c;
    c.move[2] = 1;
    // Negative zero and the smallest denormal are lost by a writer that compares floats by value
    // or prints them short, so they test that bits are kept.
    c.yaw = -0.0f;
    c.pitch = std::numeric_limits<float>::denorm_min();
    c.sprint = true;
    std::vector<Op> step0 = {op_of(OpKind::LoadScene), controls(kAllControls, c)};
    // The writer wants one text per operation, empty where there is none. The temporary vector
    // lives until the call returns, so the pointer stays valid for as long as it is used.
    w.ops(0, step0.data(), step0.size(), std::vector<std::string>(2).data());
    Op press = op_of(OpKind::Press);
    std::vector<std::string> texts = {"Canvas/Store/btn\\#Buy#2"};
    w.ops(1, &press, 1, texts.data());
    w.checkpoint(2, 11, {{"scene", i64(0)}, {"pref Cash", i64(-5)}, {"ShooterPlayer.hitPoints", f32(100)}});
    c.yaw = 359.99f;
    // The mask marks yaw as the one control that changed, though c still holds the other values
    // from step 0.
    Op turn = controls(kYaw, c);
    w.ops(3, &turn, 1, texts.data());
    w.ops(4, &turn, 1, texts.data());  // the same mask again: its short form
    // Eight operations share one step, which checks that their order survives and that a negative
    // argument does too.
    std::vector<Op> step7 = {op_of(OpKind::Fire),
                             op_of(OpKind::Use),
                             op_of(OpKind::Reload),
                             op_of(OpKind::NextWeapon),
                             op_of(OpKind::SwitchWeapon, -3),
                             op_of(OpKind::Back),
                             op_of(OpKind::Press),
                             op_of(OpKind::Press)};
    std::vector<std::string> t7(step7.size());
    // Texts match operations by position: entries 6 and 7 belong to the two presses at the end of
    // step7.
    t7[6] = "Canvas/Store/btn\\#Buy#2";
    t7[7] = "Canvas/levelsPanel/btnLevel0";
    w.ops(7, step7.data(), step7.size(), t7.data());
    w.checkpoint(8, 22,
                 {{"scene", i64(1)},
                  {"ShooterPlayer.hitPoints", f32(-0.5f)},
                  {"gamecontroler.ispause", {FieldKind::Bool, 1}}});
    Op in = op_of(OpKind::Input);
    in.mask = kAllInput;
    in.in = {0.5f, -1.0f, 2.25f, -0.125f, 0x8001, 1};
    std::vector<std::string> pressed = {"Canvas/levelsPanel/btnLevel0"};
    w.ops(9, &in, 1, pressed.data());
    // The second input marks yaw and press alone, so the reader has to fill in the rest from step
    // 9. The cleared text means that nothing is pressed any more.
    in.mask = kInYaw | kInPress;
    in.in.yaw_delta = -3.5f;
    pressed[0].clear();
    w.ops(10, &in, 1, pressed.data());
    std::string error;
    // The total of 12 goes beyond the last input at step 10, so steps without input at the end are
    // kept as well.
    EXPECT_TRUE(w.finish(12, error)) << error;
    return w.bytes();
}

TEST(ReplayFile, ReadsBackWhatWasWrittenAndWritesItAgainByteForByte) {
    const std::string bytes = sample_bytes();
    std::string error;
    auto f = read_replay(bytes, error);
    ASSERT_TRUE(f) << error;
    const Header h = sample_header();
    EXPECT_EQ(f->header.game_version, h.game_version);
    EXPECT_EQ(f->header.recorder, h.recorder);
    EXPECT_EQ(f->header.frontend, h.frontend);
    EXPECT_EQ(f->header.seed, h.seed);
    EXPECT_EQ(f->header.dt, h.dt);
    EXPECT_EQ(f->header.checkpoint_every, h.checkpoint_every);
    EXPECT_EQ(f->header.content_hash, h.content_hash);
    EXPECT_EQ(f->header.save, h.save);
    EXPECT_EQ(f->total_steps, 12u);

    // Steps with operations are 0, 1, 3, 4, 7, 9 and 10; those with just a checkpoint are not
    // listed here. Index 4 is therefore step 7 and index 5 is step 9.
    ASSERT_EQ(f->steps.size(), 7u);
    const Op& in9 = f->ops[f->steps[5].first];
    EXPECT_EQ(in9.kind, OpKind::Input);
    EXPECT_EQ(in9.in.move_x, 0.5f);
    EXPECT_EQ(in9.in.move_z, -1.0f);
    EXPECT_EQ(in9.in.pitch_delta, -0.125f);
    EXPECT_EQ(in9.in.buttons, 0x8001);
    ASSERT_NE(in9.in.press, 0u);
    EXPECT_EQ(f->texts[in9.text], "Canvas/levelsPanel/btnLevel0");
    const Op& in10 = f->ops[f->steps[6].first];
    EXPECT_EQ(in10.mask, kInYaw | kInPress);
    EXPECT_EQ(in10.in.yaw_delta, -3.5f);
    EXPECT_EQ(in10.in.move_x, 0.5f);  // held from the input before
    EXPECT_EQ(in10.in.press, 0u);
    EXPECT_EQ(f->steps[0].step, 0u);
    EXPECT_EQ(f->steps[4].step, 7u);
    // The first operation of step 0 is the scene load, so the controls come at offset 1.
    const Op& all = f->ops[f->steps[0].first + 1];
    EXPECT_EQ(all.mask, kAllControls);
    EXPECT_EQ(all.c.move[2], 1.0f);
    EXPECT_TRUE(std::signbit(all.c.yaw));  // bits, not values: -0 stays -0
    EXPECT_EQ(all.c.pitch, std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(all.c.sprint);
    // Index 3 is step 4, the turn written in the short form, which must read back with its mask
    // and value complete.
    const Op& turned = f->ops[f->steps[3].first];
    EXPECT_EQ(turned.mask, kYaw);
    EXPECT_EQ(turned.c.yaw, 359.99f);
    const StepOps& s7 = f->steps[4];
    ASSERT_EQ(s7.count, 8u);
    EXPECT_EQ(f->ops[s7.first + 4].kind, OpKind::SwitchWeapon);
    EXPECT_EQ(f->ops[s7.first + 4].arg, -3);
    EXPECT_EQ(f->texts[f->ops[f->steps[1].first].text], "Canvas/Store/btn\\#Buy#2");
    EXPECT_EQ(f->ops[s7.first + 6].text, f->ops[f->steps[1].first].text);  // a path is written once
    EXPECT_EQ(f->texts[f->ops[s7.first + 7].text], "Canvas/levelsPanel/btnLevel0");

    ASSERT_EQ(f->checkpoints.size(), 2u);
    EXPECT_EQ(f->checkpoints[1].step, 8u);
    EXPECT_EQ(f->checkpoints[1].hash, 22u);
    // the second lists what changed: the scene, the hit points, a new flag, and the key that went
    std::vector<std::string> changed;
    // Turns each change into text such as "scene=1", with a leading minus for a key that went. A
    // removed field carries zero bits, hence "-pref Cash=0".
    for (uint32_t i = 0; i < f->checkpoints[1].count; ++i) {
        const FieldChange& ch = f->changes[f->checkpoints[1].first + i];
        changed.push_back((ch.removed ? "-" : "") + f->fields[ch.field].name + "=" +
                          format_field({f->fields[ch.field].kind, ch.bits}));
    }
    EXPECT_EQ(changed, (std::vector<std::string>{"-pref Cash=0", "scene=1", "ShooterPlayer.hitPoints=-0.5",
                                                 "gamecontroler.ispause=true"}));

    // Encoding has to make the same choices again, such as short forms, shared paths and changed
    // fields, or the bytes would differ.
    EXPECT_EQ(encode_replay(*f), bytes);
}

// Wants both the refusal and the right reason. The error is cleared first so that text from an
// earlier call cannot match, and is left filled for the caller to print.
bool refused_as(const std::string& bytes, const std::string& what, std::string& error) {
    error.clear();
    return !read_replay(bytes, error) && error.find(what) != std::string::npos;
}

TEST(ReplayFile, RefusesWhatIsNotAReplayOrOfAnotherFormatVersion) {
    const std::string v1 = std::string(kMagic) + '\x01';
    struct Case {
        std::string bytes, message;
    } cases[] = {
        {"", "not a replay file"},
        {"commando replay", "not a replay file"},
        {"commando script\nload 0\n", "not a replay file"},
        {std::string(kMagic), "truncated"},
        {std::string(kMagic) + '\x02', "replay format version 2; this build reads version 1"},
        {std::string(kMagic) + '\x00', "replay format version 0"},
        {std::string(kMagic) + "\x80\x01", "replay format version 128"},
        {v1, "truncated: it has no header"},
        {v1 + "E\x01\x00", "truncated"},
        // a number longer than 64 bits is a damaged file, not one cut short
        {std::string(kMagic) + std::string(10, '\xff') + '\x01', "damaged: its format version"},
        {v1 + 'H' + std::string(10, '\xff') + '\x01', "damaged: the length of the block at byte 17"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(refused_as(c.bytes, c.message, error)) << c.message << ": " << error;
    }
}

TEST(ReplayFile, RefusesEveryTruncationAndEveryDamagedByte) {
    const std::string bytes = sample_bytes();
    std::string error;
    // Starts after the mark and its version byte, because a cut inside the mark is reported as not
    // being a replay file at all.
    for (std::size_t n = kMagic.size() + 1; n < bytes.size(); ++n)
        EXPECT_TRUE(refused_as(bytes.substr(0, n), "truncated", error)) << n << ": " << error;
    // Each byte after the version is changed in three ways: lowest bit, highest bit and all bits,
    // so 0x45 becomes 0x44, 0xc5 and 0xba.
    for (std::size_t i = kMagic.size() + 1; i < bytes.size(); ++i)
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            // Either message will do, because a changed length can make the file seem to end too
            // early.
            const bool refused =
                refused_as(damaged, "damaged", error) || refused_as(damaged, "truncated", error);
            EXPECT_TRUE(refused) << "byte " << i << " ^ " << int(flip) << ": " << error;
        }
    EXPECT_TRUE(refused_as(bytes + "x", "damaged: bytes follow its end mark", error)) << error;
}

// A steps block as the writer frames it, around plain bytes of the test's choosing.
std::string steps_block(std::string_view plain, uint64_t declared) {
    ByteModel model;
    uint8_t ctx = 0;
    ByteWriter body;
    body.varint(declared);
    std::string coded = body.bytes();
    RangeEncoder().encode(model, ctx, plain, coded);
    ByteWriter frame;
    frame.u8('S');
    frame.varint(coded.size());
    frame.raw(coded);
    frame.fixed(fnv32(frame.bytes()), 4);
    return frame.bytes();
}

// A file's play is bounded by what it holds: its step count by its checkpoints (one every
// `checkpoint_every` steps), its memory by a budget, each block by what a second of play can hold.
TEST(ReplayFile, RefusesAFileWhoseStepsOrMemoryAreOutOfProportionToWhatItHolds) {
    Header h = sample_header();
    h.checkpoint_every = 60;
    auto written = [&](auto&& body) {
        ReplayWriter w;
        w.open_memory(h);
        body(w);
        return w.bytes();
    };
    std::string error;
    // a header and an end mark of 2^40 steps: no checkpoint vouches for them
    const std::string endless = written([](ReplayWriter& w) {
        std::string e;
        w.finish(uint64_t{1} << 40, e);
    });
    EXPECT_TRUE(
        refused_as(endless, "step 1099511627775 lies more than 60 steps past its last checkpoint", error))
        << error;
    // a step far past the last checkpoint
    Op back = op_of(OpKind::Back);
    const std::string far_step = written([&](ReplayWriter& w) {
        w.ops(5, &back, 1, nullptr);
        w.checkpoint(59, 1, {});
        w.ops(119, &back, 1, nullptr);
        w.ops(500, &back, 1, nullptr);
        w.checkpoint(501, 2, {});
        std::string e;
        w.finish(502, e);
    });
    EXPECT_TRUE(refused_as(far_step, "step 500 lies more than 60 steps past", error)) << error;
    // an end 60 steps past the last checkpoint is the most a recording leaves
    const std::string last_second = written([&](ReplayWriter& w) {
        w.checkpoint(59, 1, {});
        std::string e;
        w.finish(120, e);
    });
    EXPECT_TRUE(read_replay(last_second, error)) << error;

    // a block that says it unpacks to more than a second of play holds
    const std::string dense =
        written([](ReplayWriter&) {}) + steps_block(std::string(64, 'x'), (1u << 20) + 1);
    EXPECT_TRUE(refused_as(dense, "it unpacks to 1048577 bytes, more than the 1 MiB a block holds", error))
        << error;

    // many ops a step: whole blocks each, but over the memory budget all together
    std::vector<Op> many(200, back);
    const std::string heavy = written([&](ReplayWriter& w) {
        for (uint64_t s = 0; s < 600; ++s) {
            w.ops(s, many.data(), many.size(), std::vector<std::string>(many.size()).data());
            if (s % 60 == 59) w.checkpoint(s, s, {});
        }
        std::string e;
        w.finish(600, e);
    });
    ASSERT_TRUE(read_replay(heavy, error)) << error;
    error.clear();
    EXPECT_FALSE(read_replay(heavy, error, false, 1u << 20));
    EXPECT_NE(error.find("its steps take more memory than a replay may (1024 KiB)"), std::string::npos)
        << error;
    EXPECT_FALSE(read_replay(heavy, error, true, 1u << 20)) << "nor is its first part kept";
}

}  // namespace
}  // namespace commando::replay
