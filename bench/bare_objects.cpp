/*
 * Builds a list of objects that cycles through twenty instantiations of one template, so the
 * object at index 20 has the class of the one at index 0, and all of them poll the same flags.
 */
#include "bare_objects.h"

namespace commando::bench {

namespace {
template <int I>
struct Poll : BareObject {
    explicit Poll(const SharedFlags& f) : flags(f) {}
    // Held by reference, so the caller's flags must outlive the objects.
    const SharedFlags& flags;
    void update() override {
        if (flags.a) hits += I;
        if (flags.b) ++hits;
        if (flags.c) hits -= I;
    }
};

template <int... I>
std::unique_ptr<BareObject> make_one(int k, const SharedFlags& f, std::integer_sequence<int, I...>) {
    std::unique_ptr<BareObject> out;
    ((k == I ? (out = std::make_unique<Poll<I>>(f), 0) : 0), ...);
    return out;
}
}  // namespace

std::vector<std::unique_ptr<BareObject>> make_bare_objects(int count, const SharedFlags& flags) {
    std::vector<std::unique_ptr<BareObject>> v;
    for (int i = 0; i < count; ++i)
        v.push_back(make_one(i % 20, flags, std::make_integer_sequence<int, 20>{}));
    return v;
}

}  // namespace commando::bench
