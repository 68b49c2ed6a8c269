// The looks table: the shipped file gives every kind of object a model (enemies as jointed bodies),
// and a bad file is refused with its path and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content/looks.h"
#include "content/looks_check.h"
#include "content/mission_checks.h"
#include "state/missions.h"

using namespace commando::content;

namespace {

// One valid part, so that a case built on it fails for the field under test and not for its box.
// Its name "a" is also what the blink case refers to.
constexpr const char* kBox = "{ name = \"a\", offset = [0, 0, 0], size = [1, 1, 1], colour = \"#000000\" }";

// Returns the raw text and not parsed looks, because the fault cases edit it before parsing.
std::string shipped() {
    std::ifstream in(looks_file());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Looks, ShippedFileGivesEveryKindAModel) {
    std::string error;
    auto looks = load_looks(looks_file(), error);
    ASSERT_TRUE(looks) << error;
    // The list of keys comes from the checker itself, so a newly required model is covered here
    // without editing the test.
    for (const std::string& key : required_models())
        EXPECT_NE(looks->model(key), nullptr) << key;
    const Model* soldier = looks->model("enemy.soldier");
    ASSERT_NE(soldier, nullptr);
    // A joint without a part would leave that limb missing from the body, so each of the six needs
    // at least one.
    for (Joint j :
         {Joint::Head, Joint::Torso, Joint::ArmLeft, Joint::ArmRight, Joint::LegLeft, Joint::LegRight})
        EXPECT_TRUE(std::any_of(soldier->parts.begin(), soldier->parts.end(), [j](const ModelPart& p) {
            return p.joint == j;
        })) << joint_name(j);
    // A replacement is stored as the key of another model, so it has to resolve in the same table.
    EXPECT_NE(looks->model(soldier->replacement), nullptr);
    const Model* pistol = looks->model("gun.Pistol");
    ASSERT_NE(pistol, nullptr);
    EXPECT_GT(pistol->recoil_distance, 0);
    EXPECT_TRUE(pistol->has_hand);
    // A gun that shows a hand relies on this shared model; the parser refuses a file with such a
    // gun and no "model.hand".
    EXPECT_NE(looks->model("model.hand"), nullptr);
    EXPECT_NE(looks->scenery("wall"), nullptr);
    // The dummy falls and the door swings when the game sets them going; explosives and mines leave
    // remains.
    EXPECT_EQ(looks->model("prop.dummy")->animation.kind, Motion::Fall);
    EXPECT_EQ(looks->model("prop.door")->animation.kind, Motion::Swing);
    EXPECT_GT(looks->model("prop.door")->animation.seconds, 0);
    // Each of these gives way to another model, so its replacement key must lead to one that
    // exists.
    for (const char* key : {"prop.mine", "prop.oil supply", "prop.oil tank"}) {
        const Model* m = looks->model(key);
        EXPECT_NE(looks->model(m->replacement), nullptr) << key;
        EXPECT_GT(m->burst.a, 0) << key;
    }
    // Every mission's item has a look.
    std::vector<std::string> faults;
    // Looks and missions live in separate files, and each can be valid alone while an item named
    // in one is absent from the other. Only this pass over both finds that.
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        auto m = load_mission_data(mission_file(i), i, expected_enemy_count(i), error);
        ASSERT_TRUE(m) << error;
        match_looks(*looks, *m, faults);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// Every case makes one edit to the shipped text and expects one particular message. The rest of
// the file stays valid, which shows that the refusal comes from the edit.
TEST(Looks, BadFilesAreRefusedWithPathAndLine) {
    const std::string base = shipped();
    // A replacement has to match the shipped text exactly, line breaks and spacing included, so
    // restyling looks.toml can require edits here.
    struct Case {
        std::string from, to;  // replaced once in the shipped text; empty `from`: appended
        std::string fault;
    };
    // Appended cases open a new table at the end and leave the shipped ones alone. In the first,
    // ":1:" is the column before the message, not the line. The 'leg_left' case changes both leg
    // and boot, because a single part left on that joint would satisfy the rule. Renaming a header
    // such as [prop.mine] removes a required look, and that message carries no line, as there is
    // no place in the file to point at.
    const Case cases[] = {
        {"", "\n[weapon.Pistol]\nparts = []\n",
         ":1: unknown section 'weapon' (gun, enemy, model, pickup, prop or scenery)"},
        {"",
         "\n[prop.box]\nparts = [ { name = \"a\", offset = [0, 0, 0], size = [1, 1], colour = \"#000000\" } "
         "]\n",
         "'prop.box.parts[0].size' must be a list of 3 numbers"},
        {"",
         "\n[prop.box]\nparts = [ { name = \"a\", offset = [0, 0, 0], size = [1, 1, 1], colour = \"red\" } "
         "]\n",
         "'prop.box.parts[0].colour' must be a colour"},
        {"",
         "\n[prop.box]\nparts = [ { name = \"a\", offset = [0, 0, 0], size = [0, 1, 1], colour = \"#000000\" "
         "} ]\n",
         "'prop.box.parts[0].size' values must be between 0.001 and 50"},
        {"",
         "\n[prop.box]\nparts = [ { name = \"a\", offset = [0, 0, 0], size = [1, 1, 1], colour = "
         "\"#000000\", "
         "joint = \"head\", pivot = [0, 0, 0] } ]\n",
         "'prop.box.parts[0].joint': only enemy bodies have joints"},
        {"", "\n[prop.box]\nparts = []\n", "'prop.box.parts' must hold 1 to 64 boxes"},
        {"",
         "\n[prop.box]\nsize = 3\nparts = [ { name = \"a\", offset = [0, 0, 0], size = [1, 1, 1], colour = "
         "\"#000000\" } ]\n",
         "unknown field 'prop.box.size'"},
        {"", "\n[scenery.hut]\nside = \"#000000\"\npattern = \"dots\"\n",
         "unknown pattern 'dots' (plain, bricks,"},
        {"replacement = \"model.soldier down\"", "replacement = \"model.nobody\"",
         "'enemy.soldier.replacement' names 'model.nobody', which is not a look of this file"},
        {"joint = \"leg_left\", pivot = [-0.13, 0.82, 0], material = \"camouflage\", role = \"trousers\" },\n"
         "    { name = \"boot_left\", offset = [-0.13, 0.06, 0.03], size = [0.2, 0.12, 0.26], colour = "
         "\"#1e1a14\", "
         "joint = \"leg_left\"",
         "joint = \"leg_right\", pivot = [-0.13, 0.82, 0], material = \"camouflage\", role = \"trousers\" "
         "},\n"
         "    { name = \"boot_left\", offset = [-0.13, 0.06, 0.03], size = [0.2, 0.12, 0.26], colour = "
         "\"#1e1a14\", "
         "joint = \"leg_right\"",
         "'enemy.soldier' needs a part on joint 'leg_left'"},
        {"{ uniform = \"#4d5a2e\",", "{ sleeves = \"#4d5a2e\",",
         "'enemy.soldier.variants[0].sleeves': no part of 'enemy.soldier' has the role 'sleeves'"},
        {"build = 1.07", "build = 2", "'enemy.soldier.variants[1].build' must be between 0.8 and 1.25"},
        {"[prop.mine]", "[prop.landmine]", "looks.toml: missing look 'prop.mine'"},
        {"[prop.marker]", "[prop.beacon]", "looks.toml: missing look 'prop.marker'"},
        // What the animations, remains and hands add.
        {"kind = \"fall\"", "kind = \"spin\"", "unknown animation 'spin' (fall or swing)"},
        {"kind = \"swing\", pivot", "speed = 2, kind = \"swing\", pivot",
         "unknown field 'prop.door.animation.speed'"},
        {"kind = \"fall\", pivot = [0, 0, 0], degrees = 85",
         "kind = \"fall\", pivot = [0, 0, 0], degrees = 400",
         "'prop.dummy.animation.degrees' must be between -360 and 360"},
        {"", "\n[prop.box]\nanimation = { degrees = 4 }\nparts = [ " + std::string(kBox) + " ]\n",
         "'prop.box.animation' needs a kind (fall or swing)"},
        {"", "\n[prop.box]\nanimation = 3\nparts = [ " + std::string(kBox) + " ]\n",
         "'prop.box.animation' must be a table"},
        {"",
         "\n[gun.Laser]\nview_offset = [0, 0, 0]\nanimation = { kind = \"fall\" }\nparts = [ " +
             std::string(kBox) + " ]\n",
         "'gun.Laser.animation': only props, pickups and models move so"},
        {"",
         "\n[gun.Laser]\nview_offset = [0, 0, 0]\nreplacement = \"model.crater\"\nparts = [ " +
             std::string(kBox) + " ]\n",
         "unknown field 'gun.Laser.replacement'"},
        {"replacement = \"model.crater\"", "replacement = \"model.hole\"",
         "'prop.mine.replacement' names 'model.hole', which is not a look of this file"},
        {"[model.hand]", "[model.fist]", "'gun.Ak47.hand' needs a look 'model.hand' to draw"},
        {"hand = [0, -0.085, -0.05]", "hand = [0, -0.085]", "'gun.Pistol.hand' must be a list of 3 numbers"},
        {"bob = 0.24", "bob = 5", "'prop.marker.bob' must be between 0 and 2"},
        {"view_yaw = 8", "view_yaw = 90", "'gun.Pistol.view_yaw' must be between -45 and 45"},
        {"part = \"fuse\"", "part = \"wick\"",
         "'prop.mine.blink.part' names 'wick', which is not a part of this model"},
        {"part = \"fuse\", colour = \"#3a0c08\"", "part = \"fuse\"",
         "missing field 'prop.mine.blink.colour'"},
        {"",
         "\n[gun.Laser]\nview_offset = [0, 0, 0]\nblink = { part = \"a\", colour = \"#000000\" }\nparts = "
         "[ " +
             std::string(kBox) + " ]\n",
         "'gun.Laser.blink': only props, pickups and models blink"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so damage from one case does not reach the next.
        std::string text = base;
        if (c.from.empty()) {
            text += c.to;
        } else {
            // An empty search string would match at position 0, which is why appending has its own
            // branch above.
            const auto at = text.find(c.from);
            // Fails with the search text if the shipped file no longer contains it; otherwise the
            // case would go on to an invalid replace.
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, c.from.size(), c.to);
        }
        std::string error;
        EXPECT_FALSE(parse_looks(text, "looks.toml", error)) << c.fault;
        // Compares only part of the message, so cases need not know line numbers that move
        // whenever the shipped file grows.
        EXPECT_NE(error.find(c.fault), std::string::npos) << "got: " << error << "\nwanted: " << c.fault;
        // Holds for messages with and without a line number, since both put the file name and a
        // colon first.
        EXPECT_EQ(error.rfind("looks.toml:", 0), 0u) << error;
    }
    // An appended fault names its own line.
    std::string error;
    const int last = static_cast<int>(std::count(base.begin(), base.end(), '\n'));
    EXPECT_FALSE(parse_looks(base + "\n[prop.box]\nparts = 3\n", "looks.toml", error));
    EXPECT_EQ(error, "looks.toml:" + std::to_string(last + 3) + ":9: 'prop.box.parts' must be a list");
}

TEST(Looks, AnItemOrSceneryWithoutALookIsNamed) {
    std::string error;
    auto looks = load_looks(looks_file(), error);
    ASSERT_TRUE(looks) << error;
    // Built in memory with just the fields the item check needs; the path is never opened and only
    // labels the message.
    MissionData m;
    m.path = "mission_99.toml";
    m.objective.kind = ObjectiveKind::Pickup;
    m.objective.item = "golden idol";
    std::vector<std::string> faults;
    match_looks(*looks, m, faults);
    // Exactly one fault, so the fields left at their defaults must raise none. It also guards the
    // index below.
    ASSERT_EQ(faults.size(), 1u);
    // The look's key is the word "pickup." followed by the item's name, spaces kept.
    EXPECT_EQ(faults[0],
              "mission_99.toml: the item 'golden idol' has no look 'pickup.golden idol' in the looks file");
}

}  // namespace
