/*
 * Turns the text of a looks file into a checked `Looks`: one map of models keyed "SECTION.NAME"
 * and one of scenery kinds keyed by bare name. load_looks reads the file and hands its text to
 * parse_looks, which sends each named table to read_model or read_scenery; those use the smaller
 * readers for parts, animation, material and words from the fixed tables. A reader reports a bad
 * value by throwing a DataFault that carries the place in the file, and parse_looks turns the
 * first one into `error` and an empty result. Checks that span several looks run once the whole
 * file is read, so the order of looks in the file does not matter.
 */
#include "content/looks.h"

#include <algorithm>
#include <filesystem>

#include "content/content_dir.h"
#include "content/mission_scene.h"
#include "platform/text_file.h"
#include "platform/toml_doc.h"

namespace commando::content {

namespace {

using platform::Vec3;

// Serves parsing, fault messages and joint_name, and read_model asks every enemy body for a part
// on each joint listed, so a row added here makes existing bodies without that joint fail to load.
// Joint::None has no row: a part gets it by leaving `joint` out, and writing "none" is refused.
constexpr std::pair<std::string_view, Joint> kJoints[] = {
    {"head", Joint::Head},          {"torso", Joint::Torso},      {"arm_left", Joint::ArmLeft},
    {"arm_right", Joint::ArmRight}, {"leg_left", Joint::LegLeft}, {"leg_right", Joint::LegRight}};

// Plain has a row, unlike the None of the other two tables, so a file may either write "plain" or
// leave the pattern out.
constexpr std::pair<std::string_view, Pattern> kPatterns[] = {
    {"plain", Pattern::Plain},    {"bricks", Pattern::Bricks}, {"windows", Pattern::Windows},
    {"planks", Pattern::Planks},  {"mesh", Pattern::Mesh},     {"sandbags", Pattern::Sandbags},
    {"stripes", Pattern::Stripes}};

constexpr std::pair<std::string_view, Motion> kMotions[] = {{"fall", Motion::Fall}, {"swing", Motion::Swing}};

// A section accepted here but not tested for by name in read_model, such as "prop" or "model", is
// read as a plain rigid model.
constexpr std::string_view kSections[] = {"gun", "enemy", "model", "pickup", "prop", "scenery"};

// Models are small: a metre scale object is a few boxes, a building is scenery, not a model.
constexpr double kReach = 50;
// Also bounds the pairwise search for repeated part names in read_model: 64 parts take at most 64
// * 63 / 2 = 2016 comparisons.
constexpr std::size_t kMaxParts = 64;

// The returned views point at the string literals of the table, so they outlive the vector.
template <class T, std::size_t N>
std::vector<std::string_view> words(const std::pair<std::string_view, T> (&table)[N]) {
    std::vector<std::string_view> out;
    for (const auto& [n, v] : table)
        out.push_back(n);
    return out;
}

// Maps the word under `key` to its enum value. An absent key gives `fallback`; a word that is not
// in the table throws with the accepted words listed, so a misspelling does not silently become
// the fallback.
template <class T, std::size_t N>
T pick(const std::pair<std::string_view, T> (&table)[N], Fields& f, const char* key, T fallback,
       const char* what) {
    const toml::node* n = f.node(key, false);
    if (!n) return fallback;
    const std::string word = f.string(key, false);
    for (const auto& [name, v] : table)
        if (name == word) return v;
    throw DataFault{f.where(*n) + "unknown " + what + " '" + word + "' (" + one_of(words(table)) + ")"};
}

// An optional `material` field: none when absent, a fault naming its place when not a known surface.
Material read_material(Fields& f) {
    const toml::node* n = f.node("material", false);
    if (!n) return Material::None;
    const std::string word = f.string("material", false);
    if (auto m = parse_material(word)) return *m;
    throw DataFault{f.where(*n) + "unknown material '" + word + "' (" + one_of(material_names()) + ")"};
}

// `body` decides the joint rule both ways: a part of an enemy must name a joint and a pivot, and a
// part of anything else must not name a joint.
ModelPart read_part(const std::string& path, const toml::table& t, const std::string& scope, bool body) {
    Fields f(path, t, scope);
    ModelPart p;
    p.name = f.string("name", true);
    p.offset = f.vec3("offset", true, {}, -kReach, kReach);
    // The lower bound keeps each extent above zero, so no box is flat or inside out.
    p.size = f.vec3("size", true, {}, 0.001, kReach);
    p.colour = f.colour("colour", true);
    p.joint = pick(kJoints, f, "joint", Joint::None, "joint");
    if (p.joint != Joint::None && !body)
        throw DataFault{f.where(*f.node("joint", false)) + "'" + f.full("joint") +
                        "': only enemy bodies have joints"};
    if (body && p.joint == Joint::None)
        throw DataFault{f.where(t) + "'" + scope + "' needs a joint (" + one_of(words(kJoints)) + ")"};
    // `offset` has to be read before this, since it is the default: a rigid part at 0, 1, 0
    // without a pivot gets 0, 1, 0, its own centre.
    p.pivot = f.vec3("pivot", body, p.offset, -kReach, kReach);
    p.material = read_material(f);
    p.role = f.string("role", false);
    f.finish();
    return p;
}

Animation read_animation(const std::string& path, const toml::table& t, const std::string& scope) {
    Fields f(path, t, scope);
    Animation a;
    // Without this test pick would return Motion::None for a missing kind, and the animation table
    // would load but move nothing.
    if (!f.node("kind", false))
        throw DataFault{f.where(t) + "'" + scope + "' needs a kind (" + one_of(words(kMotions)) + ")"};
    a.kind = pick(kMotions, f, "kind", Motion::None, "animation");
    a.pivot = f.vec3("pivot", false, {}, -kReach, kReach);
    a.degrees = static_cast<float>(f.number("degrees", false, 90, -360, 360));
    // The minimum of 0.05 keeps the duration above zero.
    a.seconds = static_cast<float>(f.number("seconds", false, 0.5, 0.05, 10));
    f.finish();
    return a;
}

Model read_model(const std::string& path, const std::string& section, const std::string& name,
                 const toml::table& t) {
    const std::string key = section + "." + name;
    Fields f(path, t, key);
    Model m;
    m.key = key;
    m.file = path;
    // Kept for the checks between looks in parse_looks, which run when the TOML nodes are no
    // longer at hand and so name a line without a column.
    m.line = line_of(t);
    const bool body = section == "enemy";
    const toml::array* parts = f.array("parts", true);
    if (parts->empty() || parts->size() > kMaxParts)
        throw DataFault{f.where(*parts) + "'" + key + ".parts' must hold 1 to " + std::to_string(kMaxParts) +
                        " boxes"};
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const toml::node& n = *parts->get(i);
        const std::string scope = key + ".parts[" + std::to_string(i) + "]";
        const toml::table* pt = n.as_table();
        if (!pt)
            throw DataFault{f.where(n) + "'" + scope + "' must be a table { name, offset, size, colour }"};
        ModelPart p = read_part(path, *pt, scope, body);
        // Names must be unique because `blink.part` refers to a part by name. The fault is placed
        // at the later of the two parts.
        for (const ModelPart& q : m.parts)
            if (q.name == p.name)
                throw DataFault{f.where(n) + "'" + scope + "': a part named '" + p.name + "' comes earlier"};
        m.parts.push_back(std::move(p));
    }
    if (body) {
        // Several parts may share a joint, but each joint needs at least one. The joints are tried
        // in table order, so a body lacking both legs is reported for "leg_left" first.
        for (const auto& [jname, j] : kJoints)
            if (std::none_of(m.parts.begin(), m.parts.end(),
                             [j = j](const ModelPart& p) { return p.joint == j; }))
                throw DataFault{f.where(*parts) + "'" + key + "' needs a part on joint '" +
                                std::string(jname) + "'"};
        m.walk_swing = static_cast<float>(f.number("walk_swing", false, 30, 0, 90));
        m.aim_raise = static_cast<float>(f.number("aim_raise", false, 80, 0, 180));
    }
    if (section == "gun") {
        m.view_offset = f.vec3("view_offset", true, {}, -2, 2);
        m.view_yaw = static_cast<float>(f.number("view_yaw", false, 0, -45, 45));
        m.recoil_distance = static_cast<float>(f.number("recoil_distance", false, 0.04, 0, 0.5));
        m.recoil_degrees = static_cast<float>(f.number("recoil_degrees", false, 3, 0, 45));
        // Presence is kept apart from the value, because a hand at 0, 0, 0 is a valid place and
        // equals the default read on the next line.
        m.has_hand = f.node("hand", false) != nullptr;
        m.hand = f.vec3("hand", false, {}, -2, 2);
    }
    // A gun in view has no remains; every other kind may be replaced once spent (bodies must be).
    if (section != "gun") m.replacement = f.string("replacement", body);
    if (const toml::table* a = f.table("animation", false)) {
        if (section == "gun" || body)
            throw DataFault{
                f.where(*a) + "'" + key +
                ".animation': only props, pickups and models move so (bodies fall by their joints)"};
        m.animation = read_animation(path, *a, key + ".animation");
    }
    if (const toml::table* b = f.table("blink", false)) {
        if (section == "gun" || body)
            throw DataFault{f.where(*b) + "'" + key + ".blink': only props, pickups and models blink"};
        Fields bf(path, *b, key + ".blink");
        const std::string part = bf.string("part", true);
        // Turns the name into an index into m.parts, which is complete by now and not changed
        // afterwards. No match leaves blink_part at its initial -1, which the test below reports.
        for (std::size_t i = 0; i < m.parts.size(); ++i)
            if (m.parts[i].name == part) m.blink_part = static_cast<int>(i);
        if (m.blink_part < 0)
            throw DataFault{bf.where(*bf.node("part", true)) + "'" + key + ".blink.part' names '" + part +
                            "', which is not a part of this model"};
        m.blink_colour = bf.colour("colour", true);
        m.blink_seconds = static_cast<float>(bf.number("seconds", false, 1, 0.05, 60));
        bf.finish();
    }
    // Each variant table uses the roles of the parts as its keys, so this has to come after the
    // parts are read. A variant may leave roles out; `colours` then holds no entry for them.
    if (const toml::array* vs = f.array("variants", false)) {
        if (section == "gun")
            throw DataFault{f.where(*vs) + "'" + key + ".variants': a gun in view has one look"};
        for (std::size_t i = 0; i < vs->size(); ++i) {
            const toml::node& n = *vs->get(i);
            const std::string scope = key + ".variants[" + std::to_string(i) + "]";
            const toml::table* vt = n.as_table();
            if (!vt) throw DataFault{f.where(n) + "'" + scope + "' must be a table { ROLE = colour, build }"};
            Fields vf(path, *vt, scope);
            Variant v;
            v.build = static_cast<float>(vf.number("build", false, 1, 0.8, 1.25));
            for (const auto& [rk, rv] : *vt) {
                const std::string role(rk.str());
                // `build` shares the table with the role names and was read as a number above, so
                // a variant cannot recolour a role called "build".
                if (role == "build") continue;
                if (std::none_of(m.parts.begin(), m.parts.end(),
                                 [&](const ModelPart& p) { return p.role == role; }))
                    throw DataFault{vf.where(rv) + "'" + scope + "." + role + "': no part of '" + key +
                                    "' has the role '" + role + "'"};
                v.colours.emplace_back(role, vf.colour(role.c_str(), true));
            }
            vf.finish();
            m.variants.push_back(std::move(v));
        }
    }
    m.spin = static_cast<float>(f.number("spin", false, 0, -720, 720));
    m.bob = static_cast<float>(f.number("bob", false, 0, 0, 2));
    // The default is the model's own initial burst with alpha 0, so a model without the field has
    // no flash.
    m.burst = f.colour("burst", false, m.burst);
    f.finish();
    return m;
}

// `side` is the one required colour and is read first because `top` and `trim` fall back to it: a
// look with just a side is one colour all over.
SceneryLook read_scenery(const std::string& path, const std::string& name, const toml::table& t) {
    Fields f(path, t, "scenery." + name);
    SceneryLook s;
    s.name = name;
    s.file = path;
    s.line = line_of(t);
    s.side = f.colour("side", true);
    s.top = f.colour("top", false, s.side);
    s.pattern = pick(kPatterns, f, "pattern", Pattern::Plain, "pattern");
    s.trim = f.colour("trim", false, s.side);
    s.material = read_material(f);
    f.finish();
    return s;
}

}  // namespace

// Returning data() as a C string works because the table's views cover whole string literals,
// which end in a null character. Joint::None has no row and falls through to "none".
const char* joint_name(Joint j) {
    for (const auto& [n, v] : kJoints)
        if (v == j) return n.data();
    return "none";
}

const char* motion_name(Motion m) {
    for (const auto& [n, v] : kMotions)
        if (v == m) return n.data();
    return "none";
}

const char* pattern_name(Pattern p) {
    for (const auto& [n, v] : kPatterns)
        if (v == p) return n.data();
    return "plain";
}

// The map's std::less<> compares a string_view with the stored keys directly, so no temporary
// string is built. The pointer refers to the entry in the map and is good only as long as that
// entry lives.
const Model* Looks::model(std::string_view key) const {
    auto it = models_.find(key);
    return it == models_.end() ? nullptr : &it->second;
}

// Takes the bare name, "wall" and not "scenery.wall", unlike the full key that model() expects.
const SceneryLook* Looks::scenery(std::string_view name) const {
    auto it = scenery_.find(name);
    return it == scenery_.end() ? nullptr : &it->second;
}

// Built once, on the first call. The gun keys come from the weapon list, so a weapon added there
// needs a "gun.NAME" look before a looks file loads again.
const std::vector<std::string>& required_models() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& w : player_weapons(0))
            k.push_back("gun." + w.name);
        for (const char* s :
             {"enemy.soldier", "enemy.target", "pickup.sniper gun", "pickup.ammo", "prop.dummy", "prop.mine",
              "prop.oil supply", "prop.oil tank", "prop.tank debris", "prop.spaceship", "prop.door",
              "prop.bulletproof door", "prop.bulletproof glass", "prop.arrow", "prop.server", "prop.spot",
              "prop.gun stand", "prop.marker"})
            k.emplace_back(s);
        return k;
    }();
    return keys;
}

const std::vector<std::string>& required_scenery() {
    static const std::vector<std::string> names = {"wall"};
    return names;
}

std::string looks_file() {
    return (std::filesystem::path(content_dir()) / "looks.toml").string();
}

std::optional<Looks> load_looks(const std::string& path, std::string& error) {
    auto text = platform::read_text_file(path, "looks file", error);
    if (!text) return std::nullopt;
    return parse_looks(*text, path, error);
}

// The result is all or nothing: after a fault the looks read so far are dropped. Only DataFault is
// caught here; other exceptions pass to the caller.
std::optional<Looks> parse_looks(std::string_view text, const std::string& path, std::string& error) {
    auto root = platform::parse_toml(text, path, error);
    if (!root) return std::nullopt;
    Looks looks;
    try {
        for (const auto& [k, v] : *root) {
            const std::string section(k.str());
            const std::string at = platform::toml_where(path, v.source());
            if (std::find(std::begin(kSections), std::end(kSections), section) == std::end(kSections))
                throw DataFault{at + "unknown section '" + section + "' (" +
                                one_of({std::begin(kSections), std::end(kSections)}) + ")"};
            const toml::table* t = v.as_table();
            if (!t) throw DataFault{at + "'" + section + "' must be a table of named looks"};
            for (const auto& [nk, nv] : *t) {
                const std::string name(nk.str());
                const toml::table* nt = nv.as_table();
                if (!nt)
                    throw DataFault{platform::toml_where(path, nv.source()) + "'" + section + "." + name +
                                    "' must be a table"};
                // Keys within a TOML table are unique, so emplace does not meet an entry that is
                // already there.
                if (section == "scenery")
                    looks.scenery_.emplace(name, read_scenery(path, name, *nt));
                else
                    looks.models_.emplace(section + "." + name, read_model(path, section, name, *nt));
            }
        }
        for (const std::string& key : required_models())
            if (!looks.model(key)) throw DataFault{path + ": missing look '" + key + "'"};
        for (const std::string& name : required_scenery())
            if (!looks.scenery(name)) throw DataFault{path + ": missing look 'scenery." + name + "'"};
        // These references wait until now because a look may name one that stands later in the
        // file. A replacement is a full key such as "model.NAME" and is sought among the models,
        // so a scenery kind cannot serve as one.
        for (const auto& [key, m] : looks.models_) {
            // "model.hand" is not among the required models; a file needs it only when some gun
            // gives a `hand`.
            if (m.has_hand && !looks.model("model.hand"))
                throw DataFault{m.file + ":" + std::to_string(m.line) + ": '" + key +
                                ".hand' needs a look 'model.hand' to draw"};
            if (!m.replacement.empty() && !looks.model(m.replacement))
                throw DataFault{m.file + ":" + std::to_string(m.line) + ": '" + key +
                                ".replacement' names '" + m.replacement +
                                "', which is not a look of this file"};
        }
    } catch (const DataFault& f) {
        error = f.message;
        return std::nullopt;
    }
    return looks;
}

}  // namespace commando::content
