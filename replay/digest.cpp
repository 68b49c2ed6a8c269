/*
 * Lists the values of a running game as named entries and hashes that list into one number. The
 * entries come in a fixed sequence: scene, time scale, saved keys, static class fields, then
 * players and enemies as the object list gives them. The hash covers names, kinds, bits and order,
 * so a recording and its replay must build the list in the same way to agree.
 */
#include "replay/digest.h"

#include <bit>
#include <charconv>
#include <string>
#include <utility>
#include <variant>

#include "content/game.h"
#include "platform/compat.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"

namespace commando::replay {

namespace {

FieldValue of_float(float f) {
    // Floats are kept as their bits, so even 0.0 and -0.0 count as different.
    return {FieldKind::Float, platform::bit_cast<uint32_t>(f)};
}
FieldValue of_int(int64_t v) {
    return {FieldKind::Int, static_cast<uint64_t>(v)};
}

// Writes the digest over the entries it had before, so that once warm a checkpoint reuses their
// names' memory instead of making new strings each second.
class Filler {
  public:
    explicit Filler(std::vector<DigestEntry>& out) : out_(out) {}
    // Drops entries left from a longer earlier digest; until this runs, the vector may still hold
    // stale ones past n_.
    ~Filler() { out_.resize(n_); }

    // The next entry, its name emptied for the caller to spell.
    std::string& next(FieldValue v) {
        // Growing the vector can move its entries, so a returned name is good only until the next
        // call.
        if (n_ == out_.size()) out_.emplace_back();
        DigestEntry& d = out_[n_++];
        d.value = v;
        d.name.clear();
        return d.name;
    }

    // Adds four entries for one actor. The first of its class (k is 0) has no number, the second
    // reads like ShooterEnemy#1.hitPoints.
    void actor(std::string_view cls, int k, float hp, platform::Vec3 p) {
        const std::pair<const char*, float> parts[] = {
            {".hitPoints", hp}, {".position.x", p.x}, {".position.y", p.y}, {".position.z", p.z}};
        for (const auto& [field, value] : parts) {
            std::string& name = next(of_float(value));
            name.append(cls);
            if (k > 0) {
                char digits[16];
                auto [end, ec] = std::to_chars(digits, digits + sizeof digits, k);
                (void)ec;
                name.append("#").append(digits, end);
            }
            name.append(field);
        }
    }

  private:
    std::vector<DigestEntry>& out_;
    std::size_t n_ = 0;
};

}  // namespace

void state_digest(platform::Engine& e, std::vector<DigestEntry>& out) {
    Filler fill(out);
    fill.next(of_int(e.scene_index())).append("scene");
    fill.next(of_float(e.clock().time_scale())).append("clock.timeScale");
    for (const auto& [key, value] : e.prefs().entries())
        fill.next(of_int(value)).append("pref ").append(key);
    for (const platform::ClassInfo* c : content::Game::classes())
        for (const platform::FieldInfo& f : c->fields) {
            // Only static fields can be read without an object, which is why the getter is given
            // null.
            if (!f.is_static || !f.get) continue;
            platform::Value v = f.get(nullptr, e);
            FieldValue fv;
            // Other kinds, such as strings and object references, are skipped before an entry is
            // begun.
            if (auto* b = std::get_if<bool>(&v))
                fv = {FieldKind::Bool, *b ? 1u : 0u};
            else if (auto* i = std::get_if<int32_t>(&v))
                fv = of_int(*i);
            else if (auto* fl = std::get_if<float>(&v))
                fv = of_float(*fl);
            else
                continue;
            fill.next(fv).append(c->name).append(".").append(f.name);
        }
    // The numbers count living objects only: when the first enemy's object goes, the one after it
    // takes over the unnumbered name.
    int players = 0, enemies = 0;
    for (platform::SceneObject* o : e.objects()) {
        if (!o->alive()) continue;
        for (const auto& b : o->behaviours()) {
            if (auto* p = dynamic_cast<platform::kit::ShooterPlayer*>(b.get()))
                fill.actor("ShooterPlayer", players++, p->hitPoints, o->position);
            else if (auto* en = dynamic_cast<platform::kit::ShooterEnemy*>(b.get()))
                fill.actor("ShooterEnemy", enemies++, en->hitPoints, o->position);
        }
    }
}

// Each entry adds its name, a zero byte that ends it, the kind, and the value's eight bytes from
// the lowest up, whatever the machine's byte order. Changing this layout breaks the match with
// checksums already recorded.
uint64_t digest_hash(const std::vector<DigestEntry>& digest) {
    uint64_t h = fnv64({});
    for (const auto& d : digest) {
        h = fnv64(d.name, h);
        char v[10];
        v[0] = 0;
        v[1] = static_cast<char>(d.value.kind);
        for (int i = 0; i < 8; ++i)
            v[2 + i] = static_cast<char>(d.value.bits >> (8 * i));
        h = fnv64(std::string_view(v, sizeof v), h);
    }
    return h;
}

}  // namespace commando::replay
