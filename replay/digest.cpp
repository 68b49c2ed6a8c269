#include "replay/digest.h"

#include <bit>
#include <string>
#include <variant>

#include "content/game.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"

namespace commando::replay {

namespace {

FieldValue of_float(float f) {
    return {FieldKind::Float, std::bit_cast<uint32_t>(f)};
}
FieldValue of_int(int64_t v) {
    return {FieldKind::Int, static_cast<uint64_t>(v)};
}

void actor(std::vector<DigestEntry>& out, std::string_view cls, int k, float hp, platform::Vec3 p) {
    std::string base(cls);
    if (k > 0) base += "#" + std::to_string(k);
    out.push_back({base + ".hitPoints", of_float(hp)});
    out.push_back({base + ".position.x", of_float(p.x)});
    out.push_back({base + ".position.y", of_float(p.y)});
    out.push_back({base + ".position.z", of_float(p.z)});
}

}  // namespace

void state_digest(platform::Engine& e, std::vector<DigestEntry>& out) {
    out.clear();
    out.push_back({"scene", of_int(e.scene_index())});
    out.push_back({"clock.timeScale", of_float(e.clock().time_scale())});
    for (const auto& [key, value] : e.prefs().entries())
        out.push_back({"pref " + key, of_int(value)});
    for (const platform::ClassInfo* c : content::Game::classes())
        for (const platform::FieldInfo& f : c->fields) {
            if (!f.is_static || !f.get) continue;
            platform::Value v = f.get(nullptr, e);
            std::string name = std::string(c->name) + "." + std::string(f.name);
            if (auto* b = std::get_if<bool>(&v))
                out.push_back({std::move(name), {FieldKind::Bool, *b ? 1u : 0u}});
            else if (auto* i = std::get_if<int32_t>(&v))
                out.push_back({std::move(name), of_int(*i)});
            else if (auto* fl = std::get_if<float>(&v))
                out.push_back({std::move(name), of_float(*fl)});
        }
    int players = 0, enemies = 0;
    for (platform::SceneObject* o : e.objects()) {
        if (!o->alive()) continue;
        for (const auto& b : o->behaviours()) {
            if (auto* p = dynamic_cast<platform::kit::ShooterPlayer*>(b.get()))
                actor(out, "ShooterPlayer", players++, p->hitPoints, o->position);
            else if (auto* en = dynamic_cast<platform::kit::ShooterEnemy*>(b.get()))
                actor(out, "ShooterEnemy", enemies++, en->hitPoints, o->position);
        }
    }
}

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
