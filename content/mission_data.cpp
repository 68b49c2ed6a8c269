/*
 * Turns the TOML text of one mission into a MissionData, or into a single error message that
 * carries a file position. The root table passes through a fixed row of section readers, which
 * share the growing MissionData, so a later section can be checked against what an earlier one
 * stored. Each reader pulls typed values out of its table through Reader, which also records the
 * keys asked for. The first broken rule throws a Fault, which parse_mission_data catches and turns
 * into nullopt and the caller's error string, so a half-filled mission is never returned.
 */
#include "content/mission_data.h"
#include "content/content_dir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "mission/catalogue.h"
#include "platform/text_file.h"
#include "platform/toml_doc.h"

namespace commando::content {

namespace {

using platform::Vec3;

// Thrown by the readers below with a message that already starts with its place in the file. It is
// caught by type in parse_mission_data, so a different exception thrown while reading passes on to
// the caller.
struct Fault {
    std::string message;
};

using platform::toml_where;

// Reads typed values out of one table, remembering which keys were used so unknown ones are refused.
class Reader {
  public:
    // The path and the table are held by reference, so both must outlive the Reader; only the
    // scope is its own copy. The scope is the dotted name put before each key in messages, empty
    // for the root.
    Reader(const std::string& path, const toml::table& t, std::string scope)
        : path_(path), t_(t), scope_(std::move(scope)) {}

    // The key is recorded before the lookup, so an optional key counts as known whether or not it
    // is present. Asking twice does no harm, and callers rely on that: they fetch the node for its
    // position in the file and then read the same key by type. A missing required field has no
    // position of its own, so the message points at the table.
    const toml::node* node(const char* key, bool required) {
        used_.insert(key);
        const toml::node* n = t_.get(key);
        if (!n && required) throw Fault{toml_where(path_, t_.source()) + "missing field '" + full(key) + "'"};
        return n;
    }

    // Accepts TOML integers as well as floats, so `sight = 45` works like `sight = 45.0`. The
    // values lo and hi are themselves allowed. The fallback is returned as it is, without the
    // range test.
    double number(const char* key, bool required, double fallback, double lo, double hi) {
        const toml::node* n = node(key, required);
        if (!n) return fallback;
        std::optional<double> v = n->is_integer()
                                      ? std::optional<double>(static_cast<double>(*n->value<int64_t>()))
                                      : n->value<double>();
        // The explicit boolean test keeps true and false out, whatever conversion value<double>()
        // would offer for them.
        if (!v || n->is_boolean())
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be a number"};
        if (*v < lo || *v > hi)
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be between " + num(lo) +
                        " and " + num(hi)};
        return *v;
    }

    // A float is refused even when it is whole, such as 5.0. The range is tested on the 64-bit
    // value before it is narrowed: with hi at 1000, 4294967297 is refused instead of wrapping
    // round to 1.
    int integer(const char* key, bool required, int fallback, int lo, int hi) {
        const toml::node* n = node(key, required);
        if (!n) return fallback;
        if (!n->is_integer())
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be an integer"};
        int64_t v = *n->value<int64_t>();
        if (v < lo || v > hi)
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be between " +
                        std::to_string(lo) + " and " + std::to_string(hi)};
        return static_cast<int>(v);
    }

    // The view points into the parsed table, so the text is copied out and the result may outlive
    // the document.
    std::string string(const char* key, bool required, std::string fallback = {}) {
        const toml::node* n = node(key, required);
        if (!n) return fallback;
        if (!n->is_string())
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be a string"};
        return std::string(*n->value<std::string_view>());
    }

    // Reads one point from a node that is already at hand, such as a list element. Integers and
    // floats may be mixed, as in [1, 2.5, 3]. A wrong component is reported at its own place, not
    // at the start of the point.
    Vec3 vec3(const toml::node& n, const std::string& what) {
        const toml::array* a = n.as_array();
        if (!a || a->size() != 3)
            throw Fault{toml_where(path_, n.source()) + "'" + what + "' must be [x, y, z]"};
        float c[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const toml::node& e = *a->get(i);
            if (!e.is_number())
                throw Fault{toml_where(path_, e.source()) + "'" + what + "' must hold numbers"};
            c[i] = static_cast<float>(e.is_integer() ? static_cast<double>(*e.value<int64_t>())
                                                     : *e.value<double>());
        }
        return {c[0], c[1], c[2]};
    }

    Vec3 vec3(const char* key, bool required, Vec3 fallback = {}) {
        const toml::node* n = node(key, required);
        return n ? vec3(*n, full(key)) : fallback;
    }

    // The result keeps the order and length of the TOML array, so point i came from array element
    // i; check_points depends on that to find the element to blame. An absent optional key and an
    // empty list both give an empty vector.
    std::vector<Vec3> vec3_list(const char* key, bool required) {
        const toml::node* n = node(key, required);
        std::vector<Vec3> out;
        if (!n) return out;
        const toml::array* a = n->as_array();
        if (!a)
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be a list of [x, y, z]"};
        for (const auto& e : *a)
            out.push_back(vec3(e, full(key)));
        return out;
    }

    // The nested Reader takes `what` as its scope, so a box without its lower corner is reported
    // as 'world.walls.min', and its finish() refuses keys other than min and max. Equal corners
    // pass, so a box may be flat along an axis.
    Box box(const toml::node& n, const std::string& what) {
        const toml::table* t = n.as_table();
        if (!t)
            throw Fault{toml_where(path_, n.source()) + "'" + what +
                        "' must be a table { min = [...], max = [...] }"};
        Reader r(path_, *t, what);
        Box b{r.vec3("min", true), r.vec3("max", true)};
        r.finish();
        if (b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z)
            throw Fault{toml_where(path_, n.source()) + "'" + what + "' has min above max"};
        return b;
    }

    // Returns null only for an absent optional key. With `required` true the result can be
    // dereferenced at once, as the section readers do.
    const toml::table* table(const char* key, bool required) {
        const toml::node* n = node(key, required);
        if (!n) return nullptr;
        if (!n->is_table())
            throw Fault{toml_where(path_, n->source()) + "'" + full(key) + "' must be a table"};
        return n->as_table();
    }

    const std::string& path() const { return path_; }
    const toml::source_region& source() const { return t_.source(); }

    // Call this after the last read: a key not yet asked for is taken for a misspelling. Nothing
    // calls it automatically, so a reader that leaves it out lets unknown fields through. It looks
    // at this table's own keys only, which is why a nested table gets a Reader and a finish() of
    // its own.
    void finish() {
        for (const auto& [k, v] : t_)
            if (!used_.count(std::string(k.str())))
                throw Fault{toml_where(path_, v.source()) + "unknown field '" +
                            full(std::string(k.str()).c_str()) + "'"};
    }

  private:
    std::string full(const char* key) const { return scope_.empty() ? key : scope_ + "." + key; }
    // Shortens the six decimals of std::to_string for messages: 0.05 becomes "0.050000" and then
    // "0.05". For 100 the trimming of "100.000000" stops at the point, leaving "100.", so the
    // zeros before the point survive and the point is dropped last.
    static std::string num(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const std::string& path_;
    const toml::table& t_;
    std::string scope_;
    // Keys that were asked for, present or not.
    std::set<std::string> used_;
};

// `at` is the finished position prefix of the message. The match is exact, so "Sniper" with a
// capital is refused. A new kind needs a row here, its word in the message and a case in
// objective_kind_name.
ObjectiveKind parse_kind(const std::string& s, const std::string& at) {
    static const std::pair<const char*, ObjectiveKind> kinds[] = {
        {"sniper", ObjectiveKind::Sniper},       {"pickup", ObjectiveKind::Pickup},
        {"proximity", ObjectiveKind::Proximity}, {"explosive", ObjectiveKind::Explosive},
        {"blast", ObjectiveKind::Blast},         {"mines", ObjectiveKind::Mines},
        {"hacking", ObjectiveKind::Hacking}};
    for (auto& [name, k] : kinds)
        if (s == name) return k;
    throw Fault{at + "unknown objective kind '" + s +
                "' (sniper, pickup, proximity, explosive, blast, mines or hacking)"};
}

// The fighting settings of an enemy group; absent keys keep `defaults`.
void read_stats(Reader& r, EnemyStats& out, const EnemyStats& defaults) {
    // `out` and `defaults` may be the same object, as in the call for the enemy group: each
    // field's default is read before that field is overwritten, and no line uses another line's
    // field. A range changed here applies to sniper targets too.
    out.hit_points = static_cast<float>(r.number("hit_points", false, defaults.hit_points, 1, 100000));
    out.damage = static_cast<float>(r.number("damage", false, defaults.damage, 0, 1000));
    out.accuracy = static_cast<float>(r.number("accuracy", false, defaults.accuracy, 0, 1));
    out.fire_interval =
        static_cast<float>(r.number("fire_interval", false, defaults.fire_interval, 0.05, 60));
    out.sight = static_cast<float>(r.number("sight", false, defaults.sight, 1, 1000));
    out.stand_off = static_cast<float>(r.number("stand_off", false, defaults.stand_off, 0, 1000));
    out.walk_speed = static_cast<float>(r.number("walk_speed", false, defaults.walk_speed, 0, 20));
    out.ragdoll_bodies = r.integer("ragdoll_bodies", false, defaults.ragdoll_bodies, 0, 64);
}

// The faces belong to the box, so a point exactly on a face is inside.
bool inside(const Box& b, Vec3 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}

std::string show(Vec3 v) {
    auto n = [](float f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
        return std::string(buf);
    };
    return "[" + n(v.x) + ", " + n(v.y) + ", " + n(v.z) + "]";
}

// Every point of a list lies on the ground and outside every wall; `at` is the list's node.
void check_points(const MissionData& m, const std::vector<Vec3>& points, const toml::node& at,
                  const std::string& what) {
    // For a list, element i is the node of point i, so the message leads to the offending point.
    // The node of a single point, such as player.start, is also an array, of its three numbers;
    // there element 0 is the x value and the message points at that.
    const toml::array* a = at.as_array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const toml::node& n = a ? *a->get(i) : at;
        const Vec3 p = points[i];
        // The ground is a square centred on the origin. With a half extent of 100, x = 100 still
        // passes and x = 100.5 does not. Height plays no part.
        if (std::fabs(p.x) > m.ground_half_extent || std::fabs(p.z) > m.ground_half_extent)
            throw Fault{toml_where(m.path, n.source()) + "'" + what + "' " + show(p) +
                        " lies off the ground"};
        // Putting the wall's own min.y into the test leaves only its footprint to compare; the
        // height is then judged by the top alone. For a wall from y = 0 to 3, a point within the
        // footprint is refused at y = 0 and also at y = -1, below the wall, but passes at y = 3,
        // standing on top.
        for (const Box& w : m.walls)
            if (inside(w, Vec3{p.x, w.min.y, p.z}) && p.y < w.max.y)
                throw Fault{toml_where(m.path, n.source()) + "'" + what + "' " + show(p) +
                            " lies inside a wall"};
        // The same test for solid pieces; decor blocks nothing. It sees only the scenery stored so
        // far, so read_scenery must run before any reader that calls this.
        for (const Scenery& sc : m.scenery)
            if (sc.solid && inside(sc.box, Vec3{p.x, sc.box.min.y, p.z}) && p.y < sc.box.max.y)
                throw Fault{toml_where(m.path, n.source()) + "'" + what + "' " + show(p) +
                            " lies inside the solid " + sc.kind + " of line " + std::to_string(sc.line)};
    }
}

// ------------------------------------------------------------------ one reader per section

// What the caller expects of the file (-1: not checked).
struct Expected {
    int index = -1;
    int enemies = -1;
};

// The node is fetched first so that a mismatch can be reported at the value itself. The stored
// index also decides later whether the bullet limit applies and whether the objective must be a
// sniper one.
void read_index(Reader& r, MissionData& m, const Expected& expected) {
    const toml::node* idx = r.node("index", true);
    m.index = r.integer("index", true, 0, 0, mission::kMissionCount - 1);
    if (expected.index >= 0 && m.index != expected.index)
        throw Fault{toml_where(m.path, idx->source()) + "'index' is " + std::to_string(m.index) +
                    " but the file is for mission " + std::to_string(expected.index)};
}

void read_world(Reader& r, MissionData& m, const Expected&) {
    Reader world(m.path, *r.table("world", true), "world");
    m.ground_half_extent = static_cast<float>(world.number("ground_half_extent", true, 100, 10, 10000));
    if (const toml::node* walls = world.node("walls", false)) {
        const toml::array* a = walls->as_array();
        if (!a) throw Fault{toml_where(m.path, walls->source()) + "'world.walls' must be a list of boxes"};
        // All walls share the name 'world.walls' in messages, so the position in the file tells
        // which one is meant. Only the order of the corners is checked: a wall may reach past the
        // ground.
        for (const auto& w : *a)
            m.walls.push_back(world.box(w, "world.walls"));
    }
    world.finish();
}

// The colours the mission is drawn in; the defaults when the table is absent.
void read_theme(Reader& r, MissionData& m, const Expected&) {
    // The table may be left out as a whole, but once present it must give sky, ground and wall;
    // the other keys stay optional.
    const toml::table* t = r.table("theme", false);
    if (!t) return;
    Reader theme(m.path, *t, "theme");
    // Each row carries a pointer to its field in m.theme, so the copies made by the loop still
    // write to the mission. A key that is absent and optional leaves the field's default in place.
    for (auto [key, out, required] :
         {std::tuple{"sky", &m.theme.sky, true}, std::tuple{"ground", &m.theme.ground, true},
          std::tuple{"wall", &m.theme.wall, true}, std::tuple{"sun", &m.theme.sun, false}}) {
        const toml::node* n = theme.node(key, required);
        if (!n) continue;
        const auto text = n->value<std::string_view>();
        const auto c = text && n->is_string() ? parse_colour(*text) : std::nullopt;
        if (!c)
            throw Fault{toml_where(m.path, n->source()) + "'theme." + key +
                        "' must be a colour \"#rrggbb\" or \"#rrggbbaa\""};
        *out = *c;
    }
    // Presence is tested before the word is read, because an absent key must keep Material::None
    // and not be looked up as an empty name. The list of valid names is built only for the error
    // message.
    for (auto [key, out] : {std::pair{"ground_material", &m.theme.ground_material},
                            std::pair{"wall_material", &m.theme.wall_material}}) {
        const toml::node* n = theme.node(key, false);
        if (!n) continue;
        const auto word = theme.string(key, false);
        const auto material = parse_material(word);
        if (!material) {
            std::string names;
            for (std::string_view w : material_names())
                names += (names.empty() ? "" : ", ") + std::string(w);
            throw Fault{toml_where(m.path, n->source()) + "'theme." + key + "': unknown material '" + word +
                        "' (one of " + names + ")"};
        }
        *out = *material;
    }
    // These fallbacks repeat the initial values in Theme. Theme's own apply when the whole table
    // is absent and these when only the key is, so a change to one needs the same change to the
    // other.
    m.theme.sun_elevation = static_cast<float>(theme.number("sun_elevation", false, 50, 2, 90));
    m.theme.sun_azimuth = static_cast<float>(theme.number("sun_azimuth", false, 35, -360, 360));
    if (const toml::node* n = theme.node("stars", false)) {
        if (!n->is_boolean())
            throw Fault{toml_where(m.path, n->source()) + "'theme.stars' must be true or false"};
        m.theme.stars = *n->value<bool>();
    }
    theme.finish();
}

// Buildings, crates, fences, cover: each a box of a kind from the looks table, solid or decor. Read
// before the points that must stand clear of solid pieces.
void read_scenery(Reader& r, MissionData& m, const Expected&) {
    const toml::node* list = r.node("scenery", false);
    if (!list) return;
    const toml::array* a = list->as_array();
    if (!a)
        throw Fault{toml_where(m.path, list->source()) + "'scenery' must be a list of [[scenery]] tables"};
    if (a->size() > 1000)
        throw Fault{toml_where(m.path, list->source()) + "'scenery' holds more than 1000 pieces"};
    for (std::size_t i = 0; i < a->size(); ++i) {
        const toml::node& n = *a->get(i);
        // Counted from zero: the first [[scenery]] table is named scenery[0] in messages.
        const std::string what = "scenery[" + std::to_string(i) + "]";
        const toml::table* t = n.as_table();
        if (!t) throw Fault{toml_where(m.path, n.source()) + "'" + what + "' must be a table"};
        Reader piece(m.path, *t, what);
        Scenery sc;
        // Kept so that check_points can name this piece's line when a point read later turns out
        // to lie inside it.
        sc.line = static_cast<int>(t->source().begin.line);
        const toml::node* kind = piece.node("kind", true);
        sc.kind = piece.string("kind", true);
        // Only the length of the name is checked here, not whether the looks table has such a
        // kind.
        if (sc.kind.empty() || sc.kind.size() > 40)
            throw Fault{toml_where(m.path, kind->source()) + "'" + what +
                        ".kind' must be a name of 1 to 40 bytes"};
        sc.box = {piece.vec3("min", true), piece.vec3("max", true)};
        if (sc.box.min.x > sc.box.max.x || sc.box.min.y > sc.box.max.y || sc.box.min.z > sc.box.max.z)
            throw Fault{toml_where(m.path, n.source()) + "'" + what + "' has min above max"};
        // Both ends are tested, as a box can stick out on either side: with a half extent of 100,
        // one from x = 90 to 110 is refused for its max. The height is free.
        if (std::fabs(sc.box.min.x) > m.ground_half_extent ||
            std::fabs(sc.box.max.x) > m.ground_half_extent ||
            std::fabs(sc.box.min.z) > m.ground_half_extent || std::fabs(sc.box.max.z) > m.ground_half_extent)
            throw Fault{toml_where(m.path, n.source()) + "'" + what + "' reaches off the ground"};
        // Required although Scenery has a default, so every piece has to state whether it
        // collides.
        const toml::node* solid = piece.node("solid", true);
        if (!solid->is_boolean())
            throw Fault{toml_where(m.path, solid->source()) + "'" + what +
                        ".solid' must be true (it collides and stops shots) or false (decor, only drawn)"};
        sc.solid = *solid->value<bool>();
        piece.finish();
        m.scenery.push_back(std::move(sc));
    }
}

void read_player(Reader& r, MissionData& m, const Expected&) {
    Reader player(m.path, *r.table("player", true), "player");
    m.player_start = player.vec3("start", true);
    m.player_yaw = static_cast<float>(player.number("yaw", false, 0, -360, 360));
    check_points(m, {m.player_start}, *player.node("start", true), "player.start");
    player.finish();
}

void read_enemies(Reader& r, MissionData& m, const Expected& expected) {
    const toml::node* en_node = r.node("enemies", true);
    if (!en_node->is_table())
        throw Fault{toml_where(m.path, en_node->source()) + "'enemies' must be a table"};
    Reader en(m.path, *en_node->as_table(), "enemies");
    // The count is required along with the spawns, and the two must agree: one point per enemy. A
    // mission without enemies still needs `spawns = []`.
    const toml::node* count_node = en.node("count", true);
    m.enemies.count = en.integer("count", true, 0, 0, 1000);
    if (expected.enemies >= 0 && m.enemies.count != expected.enemies)
        throw Fault{toml_where(m.path, count_node->source()) + "'enemies.count' is " +
                    std::to_string(m.enemies.count) + " but mission " + std::to_string(m.index) + " has " +
                    std::to_string(expected.enemies) +
                    " enemies in the game's catalogue (mission/catalogue.cpp)"};
    // The group is both source and target: it still holds the built-in EnemyStats values, so
    // absent keys keep those. The count lies outside EnemyStats and is not touched.
    read_stats(en, m.enemies, m.enemies);
    const toml::node* spawns_node = en.node("spawns", true);
    m.enemies.spawns = en.vec3_list("spawns", true);
    if (static_cast<int>(m.enemies.spawns.size()) != m.enemies.count)
        throw Fault{toml_where(m.path, spawns_node->source()) + "'enemies.spawns' holds " +
                    std::to_string(m.enemies.spawns.size()) + " points for " +
                    std::to_string(m.enemies.count) + " enemies"};
    en.finish();
    check_points(m, m.enemies.spawns, *spawns_node, "enemies.spawns");
}

// Needs the enemy count: a limited mission must carry at least a round per enemy.
void read_bullet_limit(Reader& r, MissionData& m, const Expected&) {
    // The node tells an absent key from a written 0, which the value alone cannot, since both read
    // as 0. A limited mission must have the key; any other mission may leave it out or write 0.
    const toml::node* limit_node = r.node("bullet_limit", false);
    m.bullet_limit = r.integer("bullet_limit", false, 0, 0, 1000);
    const bool limited = mission::bullet_limited_mission(m.index);
    if (limited && !limit_node)
        throw Fault{toml_where(m.path, r.source()) + "missing field 'bullet_limit': mission " +
                    std::to_string(m.index) + " limits the player's bullets"};
    // The test above has already thrown for a limited mission without the key, so limit_node is
    // not null here. With 12 enemies, a limit of 11 is refused and 12 passes.
    if (limited && m.bullet_limit < m.enemies.count)
        throw Fault{toml_where(m.path, limit_node->source()) + "'bullet_limit' must be at least the " +
                    std::to_string(m.enemies.count) + " enemies of mission " + std::to_string(m.index)};
    if (!limited && limit_node && m.bullet_limit != 0)
        throw Fault{toml_where(m.path, limit_node->source()) + "'bullet_limit' applies to missions " +
                    std::to_string(mission::kFirstBulletLimitedMission) + " to " +
                    std::to_string(mission::kFirstItemMission - 1) + " only"};
}

void read_sniper_targets(Reader& ob, MissionData& m) {
    Objective& o = m.objective;
    o.bullets = ob.integer("bullets", true, 0, 1, 100);
    const toml::node* tn = ob.node("targets", true);
    std::string t = ob.string("targets", true);
    if (t == "dummies")
        o.targets = TargetKind::Dummies;
    else if (t == "enemies")
        o.targets = TargetKind::Enemies;
    else
        throw Fault{toml_where(m.path, tn->source()) +
                    "'objective.targets' must be \"dummies\" or \"enemies\""};
    const toml::node* tp = ob.node("target_positions", true);
    o.target_positions = ob.vec3_list("target_positions", true);
    if (o.target_positions.empty())
        throw Fault{toml_where(m.path, tp->source()) + "'objective.target_positions' must not be empty"};
    // One bullet per target is the least that can win, so 5 targets with 5 bullets pass and 6
    // targets do not.
    if (static_cast<int>(o.target_positions.size()) > o.bullets)
        throw Fault{toml_where(m.path, tp->source()) +
                    "more targets than bullets: the mission cannot be won"};
    check_points(m, o.target_positions, *tp, "objective.target_positions");
    // Sniper targets stand still by default: they watch from afar and shoot back.
    EnemyStats target_defaults;
    // Fields not set here keep the EnemyStats values, such as 100 hit points. With sight and
    // stand-off both at 60, a target that sees the player is already within the distance it would
    // walk up to. A longer sight set in the file without a longer stand-off breaks that balance.
    target_defaults.damage = 2;
    target_defaults.accuracy = 0.1f;
    target_defaults.fire_interval = 2;
    target_defaults.sight = 60;
    target_defaults.stand_off = 60;
    // Assigned before the optional table is looked at, so the defaults hold without it. With it,
    // absent keys fall back to these values and not to the enemy group's: a table with only
    // hit_points = 50 keeps damage 2 and accuracy 0.1.
    o.target_enemy = target_defaults;
    if (const toml::table* te = ob.table("target_enemy", false)) {
        if (o.targets != TargetKind::Enemies)
            throw Fault{toml_where(m.path, te->source()) +
                        "'objective.target_enemy' needs targets = \"enemies\""};
        Reader tr(m.path, *te, "objective.target_enemy");
        read_stats(tr, o.target_enemy, target_defaults);
        tr.finish();
    }
}

void read_mines(Reader& ob, MissionData& m) {
    Objective& o = m.objective;
    const toml::node* mn = ob.node("mines", true);
    o.mines = ob.vec3_list("mines", true);
    const toml::node* rn = ob.node("required", true);
    o.required = ob.integer("required", true, 0, 1, 100);
    // As `required` is at least 1, this also refuses an empty list of mines.
    if (o.required > static_cast<int>(o.mines.size()))
        throw Fault{toml_where(m.path, rn->source()) + "fewer mines than 'objective.required'"};
    check_points(m, o.mines, *mn, "objective.mines");
    // Each mine must be safe to set off alone: none within another's blast.
    for (std::size_t i = 0; i < o.mines.size(); ++i)
        for (std::size_t j = i + 1; j < o.mines.size(); ++j)
            if (platform::distance(o.mines[i], o.mines[j]) <= kMineBlastRadius)
                throw Fault{toml_where(m.path, mn->as_array()->get(j)->source()) + "mine " +
                            show(o.mines[j]) + " stands within the blast of mine " + show(o.mines[i])};
}

// Needs objective.position to be read already, since the explosive's place is tested against the
// trigger zone.
void read_blast_trigger(Reader& ob, MissionData& m, const toml::node& position_node) {
    Objective& o = m.objective;
    const toml::node* tn = ob.node("trigger", true);
    o.trigger = ob.vec3("trigger", true);
    check_points(m, {o.trigger}, *tn, "objective.trigger");
    o.trigger_half_extents = ob.vec3("trigger_half_extents", false, o.trigger_half_extents);
    // The zone reaches the half extents to each side of the trigger's centre. With the default of
    // 4 and a trigger at x = 10 it spans x = 6 to 14, and an explosive on its face counts as
    // inside.
    const Box zone{o.trigger - o.trigger_half_extents, o.trigger + o.trigger_half_extents};
    if (inside(zone, o.position))
        throw Fault{toml_where(m.path, position_node.source()) +
                    "the explosive stands inside the trigger: its metal would never enter it"};
}

void read_barrier(Reader& ob, MissionData& m) {
    const toml::node* b = ob.node("barrier", false);
    if (!b) return;
    const toml::table* bt = b->as_table();
    if (!bt)
        throw Fault{toml_where(m.path, b->source()) +
                    "'objective.barrier' must be a table { min = [...], max = [...], hit_points = N }"};
    // Reader::box does not fit here: its finish() would refuse hit_points as an unknown field. The
    // corners are therefore read and compared by hand.
    Reader br(m.path, *bt, "objective.barrier");
    Barrier bar;
    bar.box = Box{br.vec3("min", true), br.vec3("max", true)};
    bar.hit_points = static_cast<float>(br.number("hit_points", false, bar.hit_points, 1, 100000));
    br.finish();
    if (bar.box.min.x > bar.box.max.x || bar.box.min.y > bar.box.max.y || bar.box.min.z > bar.box.max.z)
        throw Fault{toml_where(m.path, b->source()) + "'objective.barrier' has min above max"};
    // Stored only after all checks. The optional stays empty when the file has no barrier, which
    // is how a mission without one is told apart.
    m.objective.barrier = bar;
}

// The objective's common fields, then the fields of its kind, then the barrier any kind may have.
void read_objective(Reader& r, MissionData& m, const Expected&) {
    Reader ob(m.path, *r.table("objective", true), "objective");
    Objective& o = m.objective;
    const toml::node* kind_node = ob.node("kind", true);
    o.kind = parse_kind(ob.string("kind", true), toml_where(m.path, kind_node->source()));
    const bool sniper = mission::sniper_mission(m.index);
    // Refuses a mismatch both ways: a sniper objective in an item mission and any other kind in a
    // sniper mission. It relies on m.index from read_index.
    if ((o.kind == ObjectiveKind::Sniper) != sniper)
        throw Fault{toml_where(m.path, kind_node->source()) + "mission " + std::to_string(m.index) +
                    (sniper ? " is a sniper mission: 'objective.kind' must be \"sniper\""
                            : " is an item mission: 'objective.kind' must not be \"sniper\"")};
    o.item = ob.string("item", false);
    const toml::node* pos_node = ob.node("position", true);
    o.position = ob.vec3("position", true);
    check_points(m, {o.position}, *pos_node, "objective.position");
    // Keys that belong to one kind are asked for only in that kind's reader. A `mines` list in a
    // pickup mission therefore stays unclaimed, and finish() refuses it as an unknown field. The
    // kinds under default need only the common fields.
    switch (o.kind) {
        case ObjectiveKind::Sniper:
            read_sniper_targets(ob, m);
            break;
        case ObjectiveKind::Mines:
            read_mines(ob, m);
            break;
        case ObjectiveKind::Blast:
            read_blast_trigger(ob, m, *pos_node);
            break;
        default:
            break;
    }
    read_barrier(ob, m);
    ob.finish();
}

// The file's top-level sections in the order they are read; a reader may use what the ones before it
// read (points are checked against the world's walls). Adding a section is one reader and one row; a
// key no reader takes is refused as an unknown field.
using SectionReader = void (*)(Reader& root, MissionData& m, const Expected& expected);
// The order matters: the index comes first because the bullet limit and the objective depend on
// it, the world before the scenery that must fit its ground, walls and scenery before the points
// checked against them, and the enemies before the bullet limit compared with their count.
constexpr SectionReader kSections[] = {read_index,  read_world,   read_theme,        read_scenery,
                                       read_player, read_enemies, read_bullet_limit, read_objective};
}  // namespace

// The words must match those in parse_kind, so that a printed name can be written back into a
// mission file. The "?" answers a value outside the enum.
const char* objective_kind_name(ObjectiveKind k) {
    switch (k) {
        case ObjectiveKind::Sniper:
            return "sniper";
        case ObjectiveKind::Pickup:
            return "pickup";
        case ObjectiveKind::Proximity:
            return "proximity";
        case ObjectiveKind::Explosive:
            return "explosive";
        case ObjectiveKind::Blast:
            return "blast";
        case ObjectiveKind::Mines:
            return "mines";
        case ObjectiveKind::Hacking:
            return "hacking";
    }
    return "?";
}

std::optional<MissionData> load_mission_data(const std::string& path, int expected_index,
                                             int expected_enemies, std::string& error) {
    auto text = platform::read_text_file(path, "mission file", error);
    if (!text) return std::nullopt;
    return parse_mission_data(*text, path, expected_index, expected_enemies, error);
}

std::optional<MissionData> parse_mission_data(std::string_view text, const std::string& path,
                                              int expected_index, int expected_enemies, std::string& error) {
    auto root = platform::parse_toml(text, path, error);
    if (!root) return std::nullopt;
    MissionData m;
    // Set before any section runs, because the section readers and check_points take the path for
    // their messages from m.
    m.path = path;
    try {
        Reader r(path, *root, "");
        const Expected expected{expected_index, expected_enemies};
        for (SectionReader read : kSections)
            read(r, m, expected);
        // Runs after all sections, when every known top-level key has been asked for; what is left
        // over is refused.
        r.finish();
    } catch (const Fault& f) {
        error = f.message;
        return std::nullopt;
    }
    return m;
}

std::string missions_dir() {
    return (std::filesystem::path(content_dir()) / "missions").string();
}

// The number is padded to two digits: 7 gives mission_07.toml and 12 gives mission_12.toml.
// Neither the index nor the file's existence is checked here.
std::string mission_file(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "mission_%02d.toml", index);
    return (std::filesystem::path(missions_dir()) / name).string();
}

// Goes by the kind alone, so it answers true for a mines objective even when that has no barrier;
// check `barrier` first.
bool glass_barrier(const Objective& o) {
    return o.kind == ObjectiveKind::Mines;
}

}  // namespace commando::content
