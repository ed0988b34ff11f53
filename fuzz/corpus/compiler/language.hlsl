typedef vector<float, 3> Triple[2];
static const int N = 7 / 2 % 4;
static float table[] = {1, .5f, {2e1, 0x10}, 010};
float Twice(float x, float by = 2);
int Twice(int x) { static int calls; return x * 2 + calls++; }
float Twice(float x, float by) { return x * by; }
void Swap(inout float2 a, out half2 b) { b = a; a = a.yx; }
matrix<float, 2, 2> m;
float4 main(float4 v : TEXCOORD, out float4 p : COLOR) : POSITION {
  Triple t = {v, v.xy};
  bool2 b = v.xy <= v.zw && !v.xx || v.y != 1;
  int n = N;
  do { Swap(t[0].xz, t[1].yz); if (all(b)) break; } while (--n);
  [unroll] while (n >= 9 && false) n -= 1, n *= 2;
  p = float4(m._m00_m11 + m[1], table[v.w], m._12);
  return float4(t[1] % Twice(v.x), Twice(n));
}
