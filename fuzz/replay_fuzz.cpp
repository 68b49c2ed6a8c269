// Feeds arbitrary bytes to the replay reader twice: as they are, and cut into blocks that carry
// valid checksums (so the fuzzer reaches what the blocks hold). The reader must refuse or accept,
// never crash; what it accepts must write again and read back the same, and plays a few steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/playback.h"
#include "replay/range_coder.h"
#include "replay/replay_file.h"

using namespace commando::replay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)read_replay(in, error);

    // The mark and version 1, then blocks: a byte choosing the type, a byte of length, the payload.
    std::string file(kMagic);
    file += '\x01';
    ByteModel model;
    uint8_t ctx = 0;
    for (std::size_t p = 0; p + 2 <= size;) {
        const char type = "HSE"[data[p] % 3];
        const std::size_t len = std::min<std::size_t>(data[p + 1], size - p - 2);
        const std::string_view payload = in.substr(p + 2, len);
        p += 2 + len;
        std::string body;
        if (type == 'S') {
            ByteWriter n;
            n.varint(payload.size());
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
    // what is kept of a file cut short must also write out whole and read back
    if (auto t = read_replay(file, error, true)) {
        std::string whole = encode_replay(*t);
        if (!read_replay(whole, error)) __builtin_trap();
    }
    auto f = read_replay(file, error);
    if (!f) return 0;
    const std::string again = encode_replay(*f);
    auto g = read_replay(again, error);
    if (!g || encode_replay(*g) != again) __builtin_trap();
    Playback play(*g);
    for (int i = 0; i < 30 && play.step(); ++i) {
    }
    return 0;
}
