float4 u;
float3x3 m;
float4 A(float4 v) { float4 s, c; sincos(v, s, c); return atan2(s, c) + acos(v) + tanh(v) + frexp(v, s) + modf(v, c); }
float4 C(float4 v) { return smoothstep(u, 1, v) + fmod(v, u) + sign(v) + round(v) + cross(v.xyz, u.xyz).xyzz + any(m); }
#ifndef F
#define F C
#endif
void main(float4 v : TEXCOORD0, out float4 c : COLOR0) { c = F(v); }
