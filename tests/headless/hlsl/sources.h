#pragma once

#include <string>

namespace Sarnel::Headless::Hlsl {

/// A vertex shader on one line, whose input is `p`.
inline std::string Vertex(const std::string& globals, const std::string& body) {
  return globals + " float4 main(float4 p : POSITION) : POSITION { " + body + " }";
}

/// A pixel shader on one line, whose input is `p`.
inline std::string Pixel(const std::string& globals, const std::string& body) {
  return globals + " float4 main(float4 p : TEXCOORD0) : COLOR { " + body + " }";
}

}  // namespace Sarnel::Headless::Hlsl
