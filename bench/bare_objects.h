// The bare baseline: objects of 20 classes, each a virtual update() that polls three shared bools.
#pragma once

#include <memory>
#include <vector>

namespace commando::bench {

struct SharedFlags {
    bool a = false, b = true, c = false;
};

struct BareObject {
    virtual ~BareObject() = default;
    virtual void update() = 0;
    int hits = 0;
};

// Built in another translation unit so the calls cannot be devirtualised or inlined away.
std::vector<std::unique_ptr<BareObject>> make_bare_objects(int count, const SharedFlags& flags);

}  // namespace commando::bench
