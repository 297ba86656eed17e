/*
 * Small float value types for positions, colours and 2D transforms. Trs builds a matrix from move,
 * rotation and scale, operator* chains two of them, Apply sends a point through one and Inverse
 * gives the way back.
 */
#pragma once
#include <cmath>

namespace engine {

// 32-bit float vectors and colours: several level animations depend on single-precision rounding.
struct Vec2 {
    float x = 0.0f, y = 0.0f;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
};

// RGBA, each channel 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(Color a, Color b) = default;
};

// Row-major 2D affine transform: [a b tx; c d ty].
struct Affine2 {
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;

    // Scales first, then rotates counter-clockwise, then moves: with t (10, 0), 90 degrees and s
    // (2, 1), the point (1, 0) lands at about (10, 2).
    static Affine2 Trs(Vec2 t, float degrees, Vec2 s) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, -sn * s.y, t.x, sn * s.x, cs * s.y, t.y};
    }
    // The product applies n first and m second, so a parent's matrix belongs on the left.
    friend Affine2 operator*(const Affine2& m, const Affine2& n) {
        return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.a * n.tx + m.b * n.ty + m.tx,
                m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d, m.c * n.tx + m.d * n.ty + m.ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Affine2 Inverse() const {
        const float det = a * d - b * c;
        // A zero scale on either axis leaves nothing to invert; the all-zero matrix sends every
        // point to (0, 0) instead of dividing by zero.
        if (det == 0.0f) return {0, 0, 0, 0, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, -(ia * tx + ib * ty), ic, id, -(ic * tx + id * ty)};
    }
    // Rotation in degrees of the transformed x axis.
    float RotationDegrees() const { return std::atan2(c, a) * 180.0f / 3.14159265358979f; }
    // These are the lengths of the matrix columns, so a mirrored (negative) scale comes back
    // positive.
    Vec2 ScaleFactors() const { return {std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)}; }
};

}  // namespace engine
