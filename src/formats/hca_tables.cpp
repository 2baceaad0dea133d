#include "formats/hca_tables.h"

#include <cmath>

#include "kernel/vector_clones.h"

// Generated from the formulas in hca_tables.h (double precision, rounded to float).
alignas(64) const float kHcaScaleGain[64] = {
    1.58838337e-07f, 2.1164137e-07f, 2.8199785e-07f, 3.75743114e-07f,
    5.00652354e-07f, 6.67085491e-07f, 8.8884642e-07f, 1.1843279e-06f,
    1.57803704e-06f, 2.10262791e-06f, 2.80160987e-06f, 3.73295617e-06f,
    4.9739123e-06f, 6.62740263e-06f, 8.83056697e-06f, 1.17661348e-05f,
    1.5677581e-05f, 2.08893192e-05f, 2.78336088e-05f, 3.70864062e-05f,
    4.94151347e-05f, 6.58423338e-05f, 8.77304686e-05f, 0.000116894932f,
    0.000155754612f, 0.000207532514f, 0.000276523076f, 0.000368448347f,
    0.000490932569f, 0.000654134533f, 0.000871590142f, 0.00116133507f,
    0.00154740065f, 0.00206180699f, 0.00274721874f, 0.00366048366f,
    0.00487734757f, 0.00649873664f, 0.00865912822f, 0.0115377043f,
    0.0153732127f, 0.0204837689f, 0.0272932404f, 0.0363664018f,
    0.0484557774f, 0.0645640549f, 0.0860272482f, 0.114625505f,
    0.152730754f, 0.203503428f, 0.271154591f, 0.361295202f,
    0.481401486f, 0.641435008f, 0.854668882f, 1.13878863f,
    1.51735904f, 2.02177857f, 2.69388357f, 3.58941815f,
    4.78265757f, 6.37256861f, 8.49101782f, 11.3137085f,
};

const float kHcaResolutionStep[16] = {
    0.0f, 0.666666667f, 0.4f, 0.285714286f,
    0.222222222f, 0.181818182f, 0.153846154f, 0.133333333f,
    0.064516129f, 0.0317460317f, 0.0157480315f, 0.00784313725f,
    0.00391389432f, 0.00195503421f, 0.00097703957f, 0.000488400488f,
};

const uint8_t kHcaResolutionOfX[57] = {
    14, 14, 14, 14, 14, 14, 13, 13, 13, 13, 13, 13, 12, 12, 12, 12, 12, 12, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10, 10,
    10, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 7, 6, 6, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2,
};

const uint8_t kHcaCodeWidth[16] = {0, 2, 3, 3, 4, 4, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12};

const int16_t kHcaMaxQuant[16] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 31, 63, 127, 255, 511, 1023, 2047};

const float kHcaHfrRatio[127] = {
    0.0f, 1.8706631e-08f, 2.4925324e-08f, 3.3211313e-08f,
    4.42518343e-08f, 5.89625843e-08f, 7.85636664e-08f, 1.04680786e-07f,
    1.39480087e-07f, 1.85847807e-07f, 2.47629667e-07f, 3.29949828e-07f,
    4.39635889e-07f, 5.85785168e-07f, 7.80519223e-07f, 1.03998922e-06f,
    1.38571548e-06f, 1.84637241e-06f, 2.46016669e-06f, 3.27800617e-06f,
    4.36772211e-06f, 5.81969509e-06f, 7.75435116e-06f, 1.03321499e-05f,
    1.37668928e-05f, 1.8343456e-05f, 2.44414178e-05f, 3.25665405e-05f,
    4.33927186e-05f, 5.78178705e-05f, 7.70384125e-05f, 0.000102648488f,
    0.000136772187f, 0.000182239713f, 0.000242822125f, 0.000323544102f,
    0.000431100692f, 0.000574412594f, 0.000765366035f, 0.00101979862f,
    0.00135881287f, 0.00181052649f, 0.00241240442f, 0.00321436617f,
    0.0042829261f, 0.00570671013f, 0.00760380632f, 0.010131559f,
    0.013499619f, 0.0179873317f, 0.0239669062f, 0.0319342859f,
    0.0425502819f, 0.0566953805f, 0.0755427702f, 0.100655646f,
    0.134116858f, 0.178701667f, 0.238107918f, 0.317262739f,
    0.4227312f, 0.563260809f, 0.750507035f, 1.0f,
    1.33243255f, 1.77537649f, 2.36556942f, 3.15196169f,
    4.19977634f, 5.59591869f, 7.45618419f, 9.9348625f,
    13.2375341f, 17.6381213f, 23.5016069f, 31.314306f,
    41.7242005f, 55.5946827f, 74.0761647f, 98.7014928f,
    131.513081f, 175.23231f, 233.485233f, 311.103324f,
    414.524195f, 552.325528f, 735.936511f, 980.585759f,
    1306.56438f, 1740.90891f, 2319.64369f, 3090.76875f,
    4118.24087f, 5487.27818f, 7311.42804f, 9741.98469f,
    12980.5375f, 17295.6906f, 23045.3411f, 30706.3625f,
    40914.1568f, 54515.3542f, 72638.0322f, 96785.2783f,
    128959.855f, 171830.308f, 228952.295f, 305063.489f,
    406476.522f, 541602.548f, 721648.862f, 961548.432f,
    1281198.43f, 1707110.48f, 2274609.57f, 3030763.82f,
    4038288.36f, 5380746.84f, 7169482.22f, 9552851.45f,
    12728530.2f, 16959907.9f, 22597933.3f, 30110221.8f,
    40119839.5f, 53456980.0f, 0.0f,
};

// The first half as the format defines it; the second half is sqrt(1 - w[127 - n]^2).
alignas(64) const float kHcaWindow[128] = {
    0.00069053378f, 0.0019762348f, 0.0036738645f, 0.0057242401f, 0.0080967033f, 0.010773182f,
    0.013742518f, 0.016997857f, 0.020535264f, 0.024352903f, 0.028450519f, 0.032829095f,
    0.037490621f, 0.042437896f, 0.047674429f, 0.053204302f, 0.059032112f, 0.065162882f,
    0.071602009f, 0.078355223f, 0.085428491f, 0.09282802f, 0.10056015f, 0.10863135f,
    0.11704812f, 0.12581699f, 0.13494435f, 0.14443651f, 0.15429951f, 0.16453913f,
    0.17516072f, 0.18616916f, 0.19756873f, 0.20936297f, 0.22155462f, 0.23414542f,
    0.247136f, 0.26052576f, 0.2743127f, 0.28849319f, 0.30306193f, 0.31801173f,
    0.33333334f, 0.3490153f, 0.36504382f, 0.3814027f, 0.39807311f, 0.41503352f,
    0.4322598f, 0.44972503f, 0.46739957f, 0.48525116f, 0.50324494f, 0.52134383f,
    0.53950852f, 0.55769777f, 0.5758689f, 0.59397805f, 0.61198056f, 0.62983143f,
    0.64748603f, 0.66490024f, 0.68203115f, 0.69883758f,
    0.715280392f, 0.731323119f, 0.74693217f, 0.762077319f,
    0.776731849f, 0.790872807f, 0.804481249f, 0.817542051f,
    0.830044092f, 0.841980139f, 0.853346714f, 0.864143816f,
    0.874374813f, 0.884046178f, 0.893167059f, 0.901749115f,
    0.909806121f, 0.917353695f, 0.924408989f, 0.930990338f,
    0.937117028f, 0.942809038f, 0.948086778f, 0.952970863f,
    0.957481948f, 0.961640546f, 0.965466896f, 0.968980804f,
    0.972201586f, 0.975147963f, 0.977837996f, 0.980289038f,
    0.982517706f, 0.984539853f, 0.986370557f, 0.988024119f,
    0.98951407f, 0.990853179f, 0.992053469f, 0.993126244f,
    0.994082104f, 0.994930981f, 0.995682157f, 0.996344304f,
    0.996925503f, 0.997433282f, 0.997874641f, 0.998256084f,
    0.998583648f, 0.998862928f, 0.999099107f, 0.99929698f,
    0.99946098f, 0.999595202f, 0.999703424f, 0.999789129f,
    0.999855526f, 0.999905567f, 0.999941968f, 0.999967221f,
    0.999983616f, 0.999993251f, 0.999998047f, 0.999999762f,
};

const float kHcaIntensityRatio[16] = {
    2.0f, 13.0f / 7, 12.0f / 7, 11.0f / 7, 10.0f / 7, 9.0f / 7, 8.0f / 7, 1.0f,
    6.0f / 7, 5.0f / 7, 4.0f / 7, 3.0f / 7, 2.0f / 7, 1.0f / 7, 0.0f, 0.0f,
};

// Rows beyond 2^m entries are never peeked.
const HcaSmallCode kHcaSmallCodes[8][16] = {
    {},
    {{0, 1}, {0, 1}, {1, 2}, {-1, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 2}, {0, 2}, {1, 2}, {1, 2}, {-1, 2}, {-1, 2}, {2, 3}, {-2, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 2}, {0, 2}, {1, 3}, {-1, 3}, {2, 3}, {-2, 3}, {3, 3}, {-3, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 3}, {0, 3}, {1, 3}, {1, 3}, {-1, 3}, {-1, 3}, {2, 3}, {2, 3}, {-2, 3}, {-2, 3}, {3, 3}, {3, 3}, {-3, 3}, {-3, 3}, {4, 4}, {-4, 4}},
    {{0, 3}, {0, 3}, {1, 3}, {1, 3}, {-1, 3}, {-1, 3}, {2, 3}, {2, 3}, {-2, 3}, {-2, 3}, {3, 4}, {-3, 4}, {4, 4}, {-4, 4}, {5, 4}, {-5, 4}},
    {{0, 3}, {0, 3}, {1, 3}, {1, 3}, {-1, 3}, {-1, 3}, {2, 4}, {-2, 4}, {3, 4}, {-3, 4}, {4, 4}, {-4, 4}, {5, 4}, {-5, 4}, {6, 4}, {-6, 4}},
    {{0, 3}, {0, 3}, {1, 4}, {-1, 4}, {2, 4}, {-2, 4}, {3, 4}, {-3, 4}, {4, 4}, {-4, 4}, {5, 4}, {-5, 4}, {6, 4}, {-6, 4}, {7, 4}, {-7, 4}},
};

uint32_t HcaEncodeCode(int32_t r, int32_t q, int32_t* bits) {
  if (r <= 0 || r > 15) {
    *bits = 0;
    return 0;
  }
  const int32_t m = kHcaCodeWidth[r];
  if (r >= 8) {
    const int32_t limit = kHcaMaxQuant[r];
    const int32_t magnitude = q < 0 ? (-q > limit ? limit : -q) : (q > limit ? limit : q);
    if (magnitude == 0) {
      *bits = m - 1;
      return 0;
    }
    *bits = m;
    return uint32_t(magnitude) << 1 | (q < 0 ? 1u : 0u);
  }
  const int32_t limit = kHcaMaxQuant[r];
  const int32_t v = q < -limit ? -limit : (q > limit ? limit : q);
  int32_t best = -1;
  for (int32_t p = 0; p < (1 << m); ++p) {
    const HcaSmallCode code = kHcaSmallCodes[r][p];
    if (code.value == v && (best < 0 || code.bits < kHcaSmallCodes[r][best].bits)) best = p;
  }
  const int32_t length = kHcaSmallCodes[r][best].bits;
  *bits = length;
  return uint32_t(best) >> (m - length);
}

namespace {

// DCT-IV of 128 points through a 64-point complex FFT:
//   z[n] = (x[2n] + i x[127 - 2n]) e^(-i pi (4n + 1) / 512) / 8
//   Z = FFT64(z);  u[k] = Z[k] e^(-i pi k / 128)
//   y[2k] = Re u[k], y[127 - 2k] = -Im u[k]
// The FFT is 8 x 8 (four-step): 8-point FFTs down the columns, a twiddle, a
// transpose and 8-point FFTs again; every step runs over 8 contiguous lanes, so
// the compiler vectorises it.
struct DctTables {
  alignas(64) float pre_re[64], pre_im[64];
  alignas(64) float mid_re[64], mid_im[64];  // [k1][n2]: e^(-2 pi i n2 k1 / 64)
  alignas(64) float post_re[64], post_im[64];
  DctTables() {
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < 64; ++n) {
      const double a = -pi * (4 * n + 1) / 512.0;
      pre_re[n] = float(std::cos(a) / 8);
      pre_im[n] = float(std::sin(a) / 8);
      const double b = -pi * n / 128.0;
      post_re[n] = float(std::cos(b));
      post_im[n] = float(std::sin(b));
    }
    for (int k1 = 0; k1 < 8; ++k1) {
      for (int n2 = 0; n2 < 8; ++n2) {
        const double a = -2 * pi * n2 * k1 / 64.0;
        mid_re[k1 * 8 + n2] = float(std::cos(a));
        mid_im[k1 * 8 + n2] = float(std::sin(a));
      }
    }
  }
};

const DctTables& Tables() {
  static const DctTables tables;
  return tables;
}

// Eight 8-point DFTs at once: element r of transform l is (re[r * 8 + l], im[r * 8 + l]).
// Output in natural order, in place.
inline void Fft8Columns(float* __restrict re, float* __restrict im) {
  constexpr float h = 0.70710678118654752f;
  for (int l = 0; l < 8; ++l) {
    const float a0r = re[0 * 8 + l], a0i = im[0 * 8 + l], a1r = re[1 * 8 + l], a1i = im[1 * 8 + l];
    const float a2r = re[2 * 8 + l], a2i = im[2 * 8 + l], a3r = re[3 * 8 + l], a3i = im[3 * 8 + l];
    const float a4r = re[4 * 8 + l], a4i = im[4 * 8 + l], a5r = re[5 * 8 + l], a5i = im[5 * 8 + l];
    const float a6r = re[6 * 8 + l], a6i = im[6 * 8 + l], a7r = re[7 * 8 + l], a7i = im[7 * 8 + l];
    const float b0r = a0r + a4r, b0i = a0i + a4i, b4r = a0r - a4r, b4i = a0i - a4i;
    const float b1r = a1r + a5r, b1i = a1i + a5i, b5r = a1r - a5r, b5i = a1i - a5i;
    const float b2r = a2r + a6r, b2i = a2i + a6i, b6r = a2r - a6r, b6i = a2i - a6i;
    const float b3r = a3r + a7r, b3i = a3i + a7i, b7r = a3r - a7r, b7i = a3i - a7i;
    // Odd half twiddles: W8, W8^2 = -i, W8^3.
    const float c5r = (b5r + b5i) * h, c5i = (b5i - b5r) * h;
    const float c6r = b6i, c6i = -b6r;
    const float c7r = (b7i - b7r) * h, c7i = -(b7r + b7i) * h;
    // 4-point DFTs of (b0, b1, b2, b3) and (b4, c5, c6, c7).
    {
      const float t0r = b0r + b2r, t0i = b0i + b2i, t1r = b0r - b2r, t1i = b0i - b2i;
      const float t2r = b1r + b3r, t2i = b1i + b3i, t3r = b1i - b3i, t3i = b3r - b1r;
      re[0 * 8 + l] = t0r + t2r, im[0 * 8 + l] = t0i + t2i;
      re[4 * 8 + l] = t0r - t2r, im[4 * 8 + l] = t0i - t2i;
      re[2 * 8 + l] = t1r + t3r, im[2 * 8 + l] = t1i + t3i;
      re[6 * 8 + l] = t1r - t3r, im[6 * 8 + l] = t1i - t3i;
    }
    {
      const float t0r = b4r + c6r, t0i = b4i + c6i, t1r = b4r - c6r, t1i = b4i - c6i;
      const float t2r = c5r + c7r, t2i = c5i + c7i, t3r = c5i - c7i, t3i = c7r - c5r;
      re[1 * 8 + l] = t0r + t2r, im[1 * 8 + l] = t0i + t2i;
      re[5 * 8 + l] = t0r - t2r, im[5 * 8 + l] = t0i - t2i;
      re[3 * 8 + l] = t1r + t3r, im[3 * 8 + l] = t1i + t3i;
      re[7 * 8 + l] = t1r - t3r, im[7 * 8 + l] = t1i - t3i;
    }
  }
}

}  // namespace

// The transform and the overlap-add run on every subframe of every voice: on
// x86-64 each is also compiled for AVX2 (without FMA, so every lane does the
// same single-precision operations in the same order: the same bits), chosen
// at load time where the processor has it.
KT_AVX2_CLONES void HcaDct4(const float* in, float* out) {
  const DctTables& t = Tables();
  alignas(64) float even[64], odd[64], odd_up[64], re[64], im[64], tre[64], tim[64];
  // The inputs' even and reversed odd values first (moves only), so that the
  // twiddle runs over contiguous lanes; the odd ones are reversed in a loop of
  // their own, which keeps both loops vectorised (a pair of loads and shuffles
  // instead of 128 single moves).
  for (int n = 0; n < 64; ++n) {
    even[n] = in[2 * n];
    odd_up[n] = in[2 * n + 1];
  }
  for (int n = 0; n < 64; ++n) odd[n] = odd_up[63 - n];
  // z[n] at [n1][n2] with n = 8 n1 + n2: row-major is natural order.
  for (int n = 0; n < 64; ++n) {
    const float a = even[n], b = odd[n];
    re[n] = a * t.pre_re[n] - b * t.pre_im[n];
    im[n] = a * t.pre_im[n] + b * t.pre_re[n];
  }
  Fft8Columns(re, im);  // now [k1][n2]
  for (int i = 0; i < 64; ++i) {
    const float a = re[i], b = im[i];
    re[i] = a * t.mid_re[i] - b * t.mid_im[i];
    im[i] = a * t.mid_im[i] + b * t.mid_re[i];
  }
  for (int k1 = 0; k1 < 8; ++k1) {
    for (int n2 = 0; n2 < 8; ++n2) {
      tre[n2 * 8 + k1] = re[k1 * 8 + n2];
      tim[n2 * 8 + k1] = im[k1 * 8 + n2];
    }
  }
  Fft8Columns(tre, tim);  // [k2][k1] = Z[8 k2 + k1]: natural order
  for (int k = 0; k < 64; ++k) {
    const float a = tre[k], b = tim[k];
    re[k] = a * t.post_re[k] - b * t.post_im[k];
    im[k] = -(a * t.post_im[k] + b * t.post_re[k]);
  }
  for (int k = 0; k < 64; ++k) {
    out[2 * k] = re[k];
    out[127 - 2 * k] = im[k];
  }
}

KT_AVX2_CLONES void HcaOverlapAdd(const float* __restrict y, float* __restrict overlap, float* __restrict out) {
  const float* w = kHcaWindow;
  for (int m = 0; m < 64; ++m) {
    out[m] = w[m] * y[64 + m] + overlap[m];
    out[64 + m] = -w[64 + m] * y[127 - m] - overlap[64 + m];
  }
  for (int m = 0; m < 64; ++m) {
    overlap[m] = -w[127 - m] * y[63 - m];
    overlap[64 + m] = w[63 - m] * y[m];
  }
}
