float4 u;
float3x3 m;
float4 B(float4 v) { return lit(v.x, v.y, v.z) + dst(v, u) + refract(v, u, v.w) + faceforward(v, u, v) + determinant(m); }
#define F B
void main(float4 v : TEXCOORD0, out float4 c : POSITION) { c = F(v); }
