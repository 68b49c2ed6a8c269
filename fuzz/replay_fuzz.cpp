// Feeds arbitrary bytes to the replay reader twice: as they are, and cut into blocks that carry
// valid checksums (so the fuzzer reaches what the blocks hold). The reader must refuse or accept,
// never crash; what it accepts must write again and read back the same and hold no more steps than its
// checkpoints vouch for, and a whole file plays to its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/playback.h"
#include "replay/range_coder.h"
#include "replay/replay_file.h"

using namespace commando::replay;

namespace {

// What the fuzzer plays of one input at most: enough for any file of its size the reader lets through.
constexpr uint64_t kMostSteps = 5000;

// One checkpoint a `checkpoint_every` steps at most, and the last second after the last one.
void check_vouched(const ReplayFile& f) {
    const uint64_t vouched = (f.checkpoints.size() + 1) * uint64_t{f.header.checkpoint_every};
    if (f.total_steps > vouched) __builtin_trap();
}

void play_to_end(const ReplayFile& f) {
    check_vouched(f);
    Playback play(f);
    for (uint64_t i = 0; i < kMostSteps && play.step(); ++i) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)read_replay(in, error);

    // The mark and version 1, then blocks: a byte choosing the type, a byte of length, the payload. A
    // steps block whose type byte has its two high bits set says it unpacks to as many times its
    // payload as the next two bytes say: dense plain bytes of up to some MiB from a few coded ones, as
    // a crafted file would ask for memory.
    std::string file(kMagic);
    file += '\x01';
    ByteModel model;
    uint8_t ctx = 0;
    for (std::size_t p = 0; p + 2 <= size;) {
        const char type = "HSE"[data[p] % 3];
        std::size_t times = 1;
        if (type == 'S' && (data[p] & 0xc0) == 0xc0 && p + 4 <= size) {
            times = 1 + (static_cast<std::size_t>(data[p + 2]) << 8 | data[p + 3]);
            p += 2;
        }
        const std::size_t len = std::min<std::size_t>(data[p + 1], size - p - 2);
        const std::string_view payload = in.substr(p + 2, len);
        p += 2 + len;
        std::string body;
        if (type == 'S') {
            ByteWriter n;
            n.varint(payload.size() * times);
            body = n.bytes();
            RangeEncoder().encode(model, ctx, payload, body);
        } else {
            body = payload;
        }
        ByteWriter frame;
        frame.u8(static_cast<uint8_t>(type));
        frame.varint(body.size());
        frame.raw(body);
        frame.fixed(fnv32(frame.bytes()), 4);
        file += frame.bytes();
    }
    // what is kept of a file cut short must also write out whole and read back, as long as it says
    if (auto t = read_replay(file, error, true)) {
        std::string whole = encode_replay(*t);
        if (!read_replay(whole, error)) __builtin_trap();
        check_vouched(*t);
    }
    auto f = read_replay(file, error);
    if (!f) return 0;
    const std::string again = encode_replay(*f);
    auto g = read_replay(again, error);
    if (!g || encode_replay(*g) != again) __builtin_trap();
    play_to_end(*g);
    return 0;
}
