#define JOIN(a, b) a##b
#define TEXT(x) #x
#include TEXT(common.h)
#if defined(D3DX) && (DIRECT3D_VERSION >> 8 == 9 ? ~0 : 1 / 0) /* yes */
#pragma pack_matrix(row_major)
#elif 1
#include <missing.h>
#else
#error no
#endif
#line 40 "other"
JOIN(float, 4x4) m; // a matrix
float4 main(float4 v : POSITION) : POSITION { return APPLY(m, \
  v); }
#undef APPLY
#define APPLY(m, v) mul(v, m)
