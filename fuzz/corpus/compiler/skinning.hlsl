float4x3 bones[26];
row_major float4x4 viewProjection : register(c80);
struct Out { float4 position : POSITION; float3 normal : TEXCOORD0; float fog : FOG, size : PSIZE; };
Out main(float4 p : POSITION, float3 n : NORMAL, float4 w : BLENDWEIGHT, int4 index : BLENDINDICES) {
  float4x3 m = 0;
  for (int i = 0; i < 2; i++) m += bones[index[i] + i] * w[i];
  Out o = (Out)1;
  o.position = mul(float4(mul(p, m), 1), viewProjection);
  o.normal = mul(transpose((float3x3)m), n);
  return o;
}
