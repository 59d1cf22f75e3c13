/*
 * Provides arithmetic on three floats, each operation returning a new value, and a comparison with
 * a tolerance.
 */
#pragma once

#include <cmath>

namespace tl {

// A point or offset in world units.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Component-wise product: how a parent's scale applies to a child's offset.
    constexpr Vec3 scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Exact on each component; results of float arithmetic are better compared with nearlyEqual().
    constexpr bool operator==(const Vec3& o) const = default;

    static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
    // t is not clamped: from 2 to 4, t = 1.5 gives 5.
    static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// The tolerance applies to each axis separately and includes its bound; a NaN in either vector
// gives false.
inline bool nearlyEqual(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

}  // namespace tl
