// Minimal vector maths for positions, aim directions and ray casts.
#pragma once

#include <cmath>

namespace commando::platform {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Compares components exactly, with no tolerance for rounding.
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // A vector's dot product with itself is its squared length.
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float l = length();
        // A zero vector stays zero instead of being divided by 0; (3, 0, 4) has length 5 and
        // becomes (0.6, 0, 0.8).
        return l > 0 ? *this * (1.0f / l) : Vec3{};
    }
};

inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

}  // namespace commando::platform
