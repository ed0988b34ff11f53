#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The geometry and the arithmetic. Nothing here touches the library.

struct Vertex {
  float position[3];
  float normal[3];
  float texCoord[2];
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;  ///< A list of triangles.
};

/// Row by row, for row vectors.
using Matrix = std::array<float, 16>;

Mesh MakeRing();

/// Turns the ring about its own axis, tilts it, and puts it in front of an eye at the origin.
Matrix Pose(float angle);

Matrix Perspective(float aspect);
