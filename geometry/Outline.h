// Closed outlines in output pixels (origin bottom left, y up) and their boxes.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace fx {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline bool operator==(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float length(Vec2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

using Ring = std::vector<Vec2>; // closed polygon, last point not repeated

struct Outline {
    Ring points;
    bool isRect = false; // an exact rectangle of four points
};

// Centre, x axis and half size of one outline, for the centre marks.
struct OutlineBox {
    Vec2 centre;
    Vec2 axis{1.0f, 0.0f}; // unit vector; the y axis is this turned a quarter counter-clockwise
    Vec2 half;             // half width along the axis, half height across it
};

constexpr int kMaxOutlines = 1024;

} // namespace fx
