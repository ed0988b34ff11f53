sampler2D diffuseMap : register(s1), normalMap;
float3 lightColor = {1, 1, 0.9}, ambient;
half shininess;
float4 main(float2 uv : TEXCOORD0, float3 l : TEXCOORD1, float3 v : TEXCOORD2) : COLOR {
  float4 albedo = tex2D(diffuseMap, uv);
  clip(albedo.a - 0.5);
  float3 n = normalize(tex2D(normalMap, uv).xyz * 2 - 1);
  float d = saturate(dot(n, l));
  float s = d > 0 ? pow(saturate(dot(n, normalize(l + v))), shininess) : 0;
  return float4(albedo.rgb * (ambient + lightColor * d) + s, albedo.a);
}
