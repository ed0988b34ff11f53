sampler maps[2];
float4 Read(sampler s, float4 at) { return tex2Dproj(s, at.wzyx); }
void main(float4 t : TEXCOORD3, float4 c : COLOR1, out float4 colors[2] : COLOR, out float depth : DEPTH) {
  if (c.x < t.y) discard;
  colors[0] = tex2Dbias(maps[1], Read(maps[0], t)).bgra;
  colors[1] = float4(tex2D(maps[0], t.zw).rg, -c.xw);
  depth = t.z / t.w;
}
