#include "lighting.hlsl"

float4x4 pose;
float4x4 projection;
Light sun;
sampler2D tiles : register(s0);

struct Surface {
  float2 texCoord : TEXCOORD0;
  float3 normal : TEXCOORD1;
  float3 toEye : TEXCOORD2;
};

float4 Transform(float4 position : POSITION, float3 normal : NORMAL, float2 texCoord : TEXCOORD0,
                 out Surface surface) : POSITION {
  float4 inView = mul(position, pose);
  surface.texCoord = texCoord;
  surface.normal = mul(normal, (float3x3)pose);
  surface.toEye = -inView.xyz;
  return mul(inView, projection);
}

float4 Shade(Surface surface) : COLOR {
  float3 albedo = tex2D(tiles, surface.texCoord).rgb;
  return float4(BlinnPhong(sun, albedo, normalize(surface.normal), normalize(surface.toEye)), 1);
}
