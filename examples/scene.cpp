/*
 * Makes the geometry and the matrices of the example. The matrices are for row vectors, multiplied
 * from the left, so a translation stands in the last row.
 */
#include "scene.h"

#include <cmath>
#include <numbers>

Mesh MakeRing() {
  constexpr int Around = 64, Across = 32;
  constexpr float Turn = 2 * std::numbers::pi_v<float>, Thickness = 0.42f;
  Mesh mesh;
  // Both loops include their end, which repeats the seam vertices: 65 * 33 = 2145. The copies
  // share a position but let the texture coordinates run on to 8 and 3 instead of falling back to
  // 0.
  for (int i = 0; i <= Around; ++i) {
    for (int j = 0; j <= Across; ++j) {
      const float u = static_cast<float>(i) / Around, v = static_cast<float>(j) / Across;
      const float x = std::cos(u * Turn), z = std::sin(u * Turn), out = std::cos(v * Turn), up = std::sin(v * Turn);
      const float radius = 1 + Thickness * out;
      mesh.vertices.push_back({{x * radius, Thickness * up, z * radius}, {x * out, up, z * out}, {u * 8, v * 3}});
      if (i == Around || j == Across) continue;
      // Two triangles for each cell, with the next ring of vertices 33 further on. Cell 0 gives 0,
      // 1, 33 and 33, 1, 34, and the largest index is 2144, which fits 16 bits.
      for (const int step : {0, 1, Across + 1, Across + 1, 1, Across + 2}) {
        mesh.indices.push_back(static_cast<std::uint16_t>(i * (Across + 1) + j + step));
      }
    }
  }
  return mesh;
}

Matrix Pose(float angle) {
  // The tilt is fixed, and 0.36 + 0.64 = 1 makes the pair a true sine and cosine, so the rotation
  // doesn't scale.
  const float sine = std::sin(angle), cosine = std::cos(angle), tiltSine = -0.6f, tiltCosine = 0.8f;
  // clang-format off
  return {cosine,  sine * tiltSine,   -sine * tiltCosine,   0,
          0,       tiltCosine,         tiltSine,            0,
          sine,   -cosine * tiltSine,  cosine * tiltCosine, 0,
          0,       0.15f,              4,                   1};
  // clang-format on
}

Matrix Perspective(float aspect) {
  // After the division by w, which is the view depth, Near maps to 0 and Far to 1: at 10, (10 *
  // 10/9 - 10/9) / 10 = 1.
  constexpr float Zoom = 2.9f, Near = 1, Far = 10;
  // clang-format off
  return {Zoom / aspect, 0,    0,                         0,
          0,             Zoom, 0,                         0,
          0,             0,    Far / (Far - Near),        1,
          0,             0,    Far * Near / (Near - Far), 0};
  // clang-format on
}
