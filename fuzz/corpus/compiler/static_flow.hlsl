struct Light { float3 direction; float4 color[2]; };
Light lights[4];
bool lit = true, flags[2] : register(b3);
int count : register(vs, i2) = 3;
float4 main(float4 p : POSITION, uniform int2 pick, out float4 c : COLOR) : POSITION {
  c = 0;
  if (!lit) return p;
  for (int i = 1; i < count; ++i) {
    if (p.x > i) continue;
    if (flags[1]) c += lights[i].color[pick.y] * dot(p.xyz, lights[i].direction); else c.xy = c.yx;
  }
  return p * 2;
}
