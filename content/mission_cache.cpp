/*
 * Keeps parsed missions on disk so that a later run can skip the parse. An entry is a header
 * holding everything it was made from, the full mission text included, then the mission's fields,
 * then a checksum. One field list drives both the writer and the reader, which keeps the two
 * directions in step. Any mismatch, damage or read error gives no mission instead of an error, and
 * the caller is left to parse the file.
 */
#include "content/mission_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/base_folder.h"
#include "platform/replace_file.h"

#ifndef COMMANDO_MISSION_READER
#define COMMANDO_MISSION_READER "unknown"
#endif

namespace commando::content {

namespace fs = std::filesystem;

namespace {

// The first bytes of every entry; the reader's fingerprint (a hash of the code that reads and checks a
// mission file, made by the build) follows, so a build that reads differently refuses old entries.
constexpr std::string_view kMagic = "commando mission cache 1\n";

// Order matters to the sum, since each byte is mixed in before the multiplication; the product
// wraps modulo 2^64 by design of unsigned arithmetic.
uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Every stored field of the data, in one list for both directions. The path is not stored: it is
// where the file was read from this time.
template <class Io>
void stats_fields(Io& io, EnemyStats& s) {
    // Used for the ordinary enemies and for an objective's target enemy, so a stat added here is
    // stored for both.
    io(s.hit_points, s.damage, s.accuracy, s.fire_interval, s.sight, s.stand_off, s.walk_speed,
       s.ragdoll_bodies);
}

template <class Io>
void mission_fields(Io& io, MissionData& m) {
    // The order of these calls is the layout of the entry. Moving a field changes what old bytes
    // mean.
    io(m.index, m.ground_half_extent, m.walls, m.player_start, m.player_yaw);
    stats_fields(io, m.enemies);
    io(m.enemies.count, m.enemies.spawns, m.bullet_limit);
    Objective& o = m.objective;
    io(o.kind, o.item, o.position, o.bullets, o.targets, o.target_positions);
    stats_fields(io, o.target_enemy);
    io(o.mines, o.required, o.trigger, o.trigger_half_extents, o.barrier);
    Theme& t = m.theme;
    io(t.sky, t.ground, t.wall, t.ground_material, t.wall_material, t.sun, t.sun_elevation, t.sun_azimuth,
       t.stars);
    io(m.scenery);
}

// A field added to the data must be added to the list above (the fingerprint then changes with this
// file); the sizes catch a forgotten one on the 64-bit builds.
constexpr bool k64 = sizeof(void*) == 8;
static_assert(!k64 || (sizeof(MissionData) == 424 && sizeof(Objective) == 208 && sizeof(Theme) == 36 &&
                       sizeof(EnemyGroup) == 64 && sizeof(EnemyStats) == 32 && sizeof(Scenery) == 64 &&
                       sizeof(Barrier) == 28 && sizeof(Box) == 24),
              "the mission data changed: store the new fields above");

// Appends fields one by one in the machine's byte order. Structs are taken apart and not copied
// whole, so padding bytes never get in; ints and enums take 32 bits and lengths 64 on every build.
struct Writer {
    std::string out;

    template <class T>
    void put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void one(float& v) { put(v); }
    void one(int& v) { put(static_cast<int32_t>(v)); }
    void one(bool& v) { put(static_cast<uint8_t>(v ? 1 : 0)); }
    void one(platform::Vec3& v) { put(v.x), put(v.y), put(v.z); }
    void one(Box& b) { one(b.min), one(b.max); }
    void one(Colour& c) { put(c.r), put(c.g), put(c.b), put(c.a); }
    template <class E>
    requires std::is_enum_v<E>
    void one(E& e) { put(static_cast<int32_t>(e)); }
    void one(std::string& s) {
        // The length goes first so the reader knows where to stop: "sand" takes 8 + 4 = 12 bytes.
        put(static_cast<uint64_t>(s.size()));
        out.append(s);
    }
    void one(Barrier& b) { one(b.box), one(b.hit_points); }
    void one(Scenery& s) { one(s.kind), one(s.box), one(s.solid), one(s.line); }
    template <class T>
    void one(std::vector<T>& v) {
        put(static_cast<uint64_t>(v.size()));
        for (T& x : v)
            one(x);
    }
    template <class T>
    void one(std::optional<T>& v) {
        put(static_cast<uint8_t>(v ? 1 : 0));
        if (v) one(*v);
    }
    template <class... T>
    void operator()(T&... v) {
        (one(v), ...);
    }
};

// Mirrors Writer, eating `in` from the front. `bad` is never cleared, so the fields can be read
// without a test after each one and the flag checked once at the end. `in` is a view: the bytes
// must outlive the reader.
struct Reader {
    std::string_view in;
    bool bad = false;

    template <class T>
    T get() {
        T v{};
        if (in.size() < sizeof v) {
            bad = true;
            return v;
        }
        std::memcpy(&v, in.data(), sizeof v);
        in.remove_prefix(sizeof v);
        return v;
    }
    // A count is never more than the bytes left (every item takes at least one).
    std::size_t count() {
        // Checked before anyone resizes by it, so a nonsense count cannot ask for a huge
        // allocation. After a failure it gives 0 and the loops over items do not run.
        const uint64_t n = get<uint64_t>();
        if (n > in.size()) bad = true;
        return bad ? 0 : static_cast<std::size_t>(n);
    }
    void one(float& v) { v = get<float>(); }
    void one(int& v) { v = get<int32_t>(); }
    void one(bool& v) { v = get<uint8_t>() != 0; }
    void one(platform::Vec3& v) { v.x = get<float>(), v.y = get<float>(), v.z = get<float>(); }
    void one(Box& b) { one(b.min), one(b.max); }
    void one(Colour& c) {
        c.r = get<uint8_t>(), c.g = get<uint8_t>(), c.b = get<uint8_t>(), c.a = get<uint8_t>();
    }
    template <class E>
    requires std::is_enum_v<E>
    void one(E& e) { e = static_cast<E>(get<int32_t>()); }
    void one(std::string& s) {
        const std::size_t n = count();
        s.assign(in.substr(0, n));
        in.remove_prefix(n);
    }
    void one(Barrier& b) { one(b.box), one(b.hit_points); }
    void one(Scenery& s) { one(s.kind), one(s.box), one(s.solid), one(s.line); }
    template <class T>
    void one(std::vector<T>& v) {
        v.resize(count());
        for (T& x : v)
            one(x);
    }
    template <class T>
    void one(std::optional<T>& v) {
        if (get<uint8_t>()) {
            v.emplace();
            one(*v);
        } else {
            v.reset();
        }
    }
    template <class... T>
    void operator()(T&... v) {
        (one(v), ...);
    }
};

// Everything before the data: what an entry must match to be used.
std::string header(std::string_view text, int index, int enemies) {
    Writer w;
    w.out.append(kMagic);
    w.out.append(COMMANDO_MISSION_READER);
    w.out.push_back('\n');
    w(index, enemies);
    // With the length ahead of it, the end of the text is fixed and cannot blur into the fields
    // that follow.
    w.put(static_cast<uint64_t>(text.size()));
    w.out.append(text);
    return std::move(w.out);
}

std::string entry_path(const std::string& dir, int index) {
    char name[32];
    // Index 7 gives mission_07.bin. The enemy count is not in the name, so one mission has one
    // entry and a different count replaces it.
    std::snprintf(name, sizeof name, "mission_%02d.bin", index);
    return (fs::path(dir) / name).string();
}

}  // namespace

std::string mission_cache_dir() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    const fs::path base = platform::base_folder("XDG_CACHE_HOME", ".cache");
    // Empty means there is no cache folder. Callers must test for it, since an entry path made
    // from it would be relative to the working directory.
    if (base.empty()) return {};
    return (base / "commando" / "missions").string();
#endif
}

std::string encode_mission(const MissionData& m, std::string_view text, int index, int enemies) {
    Writer w;
    w.out = header(text, index, enemies);
    // The shared field list takes its data by non-const reference because the reader writes
    // through it, hence the copy.
    MissionData copy = m;
    mission_fields(w, copy);
    // The sum is worked out before put() appends it, so it covers the header and fields but not
    // itself.
    w.put(fnv1a(w.out));  // damage anywhere refuses the entry
    return std::move(w.out);
}

std::optional<MissionData> decode_mission(std::string_view bytes, std::string_view text, int index,
                                          int enemies, const std::string& path) {
    const std::string head = header(text, index, enemies);
    // The length test also protects the arithmetic below. With a 100-byte header and 180 bytes in
    // all, 72 bytes of fields remain before the 8-byte sum.
    if (bytes.size() < head.size() + sizeof(uint64_t) || bytes.substr(0, head.size()) != head)
        return std::nullopt;
    uint64_t sum = 0;
    // Copied out because the sum may lie at any alignment.
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    if (sum != fnv1a(bytes.substr(0, bytes.size() - sizeof sum))) return std::nullopt;
    Reader r{bytes.substr(head.size(), bytes.size() - head.size() - sizeof sum)};
    MissionData m;
    mission_fields(r, m);
    // Leftover bytes are refused as well as missing ones: the field list must use up the entry
    // exactly.
    if (r.bad || !r.in.empty()) return std::nullopt;
    m.path = path;
    return m;
}

std::optional<MissionData> read_cached_mission(const std::string& dir, std::string_view text, int index,
                                               int enemies, const std::string& path) {
    // A missing entry is the ordinary first-run case and ends here without a message.
    std::ifstream in(entry_path(dir, index), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return decode_mission(bytes, text, index, enemies, path);
}

void write_cached_mission(const std::string& dir, const MissionData& m, std::string_view text, int index,
                          int enemies) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An existing folder is not an error; a folder that cannot be made just means nothing is
    // cached.
    if (ec) return;
    // No reader sees half an entry; one that cannot be written only costs the next run the parse.
    platform::replace_file(entry_path(dir, index), encode_mission(m, text, index, enemies), 0644);
}

}  // namespace commando::content
