// Animated effects on the picture alone: kinds 32-40, 46 and 96.
#include "postprocess/postprocess_anime_kinds.h"

namespace {

using namespace postprocess_anime_tracks;

// A colour group whose fourth value the effects take as 0.
struct Rgb0 {
  float f[4];
  explicit Rgb0(const float* v) : f{v[0], v[1], v[2], 0.0f} {}
};

constexpr PostprocessAnimeTrack kColorFilter[] = {U("Type", 0, 88), F("Factor    0", 8, 96, 4),
                                                  F("Factor    1", 40, 104, 4), F("Intensity 0", 72, 112),
                                                  F("Intensity 1", 80, 120)};
// The nine factors run on through the three labels.
constexpr PostprocessAnimeTrack kBoxFilter[] = {F("Factor 0 1 2", 0, 72, 9)};
constexpr PostprocessAnimeTrack kSquareBlur[] = {U("Type", 0, 16), S("Offset", 8, 24)};
constexpr PostprocessAnimeTrack kGaussBlur[] = {U("Type", 0, 40), S("Offset", 8, 48), F("Dispersion", 16, 56),
                                                F("Intensity", 24, 64), U("DownsizeLevel", 32, 72)};
constexpr PostprocessAnimeTrack kRadialBlur[] = {
    U("Type", 0, 100),         F("Screen Position", 12, 108, 2), S("Pass1 Offset", 28, 116, 3),
    F("Dispersion", 52, 124),  F("Intensity", 60, 132),          F("Alpha", 68, 140),
    F("Alpha Width", 76, 148), F("Alpha Lerp Width", 84, 156),   U("DownsizeLevel", 92, 164)};
constexpr PostprocessAnimeTrack kBloom[] = {S("Pass1 Offset", 0, 72, 3), S("Mix   Offset", 24, 80),
                                            F("Pass1 Intensity", 32, 88, 3), F("Mix   Intensity", 56, 96),
                                            U("DownsizeLevel", 64, 104)};
constexpr PostprocessAnimeTrack kGlare[] = {U("Type", 0, 64),           F("Angle", 8, 72),
                                            F("Angle Interspoke", 16, 80), S("Pass1 Offset", 24, 88, 3),
                                            F("Intensity", 48, 96),     U("DownsizeLevel", 56, 104)};
constexpr PostprocessAnimeTrack kGodray[] = {
    F("Position Centre", 0, 132, 3), C("Color", 24, 140),       F("Blend", 32, 148),
    F("Power", 40, 156),             F("Intensity", 48, 164),   F("Fade Start", 56, 172),
    F("Fade End", 64, 180),          F("Fade Power", 72, 188),  U("Type", 80, 196),
    S("Pass1 Offset", 92, 204, 3),   F("Dispersion", 116, 212), U("DownsizeLevel", 124, 220)};
// Update order: the tracks written before the effect's step, then after it.
constexpr PostprocessAnimeTrack kHeatShimmer[] = {
    F("Streangth", 0, 104),           F("Uv Sacle Tex1", 8, 112, 2),     F("Uv Sacle Tex2", 24, 120, 2),
    F("Turbulence Scale", 72, 144, 2), F("Turbulence Detail", 88, 152), F("Uv Speed Tex1", 40, 128, 2),
    F("Uv Speed Tex2", 56, 136, 2),   U("Turbulence Cycle", 96, 160)};
constexpr int32_t kHeatShimmerAfterStep = 5;
constexpr PostprocessAnimeTrack kToneMap[] = {F("Exposure", 0, 16), F("Gamma", 8, 24)};
constexpr PostprocessAnimeTrack kGradation[] = {
    U("mode", 0, 168),          F("colour 1", 8, 176, 4), F("colour 2", 40, 184, 4),
    F("colour 3", 72, 192, 4),  F("colour 4", 104, 200, 4), F("value 1", 136, 208),
    F("value 2", 144, 216),     F("value 3", 152, 224),   F("value 4", 160, 232)};

}  // namespace

// --- 32 colour filter ---
const PostprocessAnimeLayout PostprocessAnimeColorFilter::kLayout{32, 128, kColorFilter};

void PostprocessAnimeColorFilter::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetFactor0(Rgb0(v.f).f); break;
    case 2: effect_.SetFactor1(Rgb0(v.f).f); break;
    case 3: effect_.SetIntensity0(v.f[0]); break;
    case 4: effect_.SetIntensity1(v.f[0]); break;
  }
}

// --- 33 box filter ---
const PostprocessAnimeLayout PostprocessAnimeBoxFilter::kLayout{33, 80, kBoxFilter};

void PostprocessAnimeBoxFilter::WriteTrack(int32_t, const PostprocessAnimeValues& v) {
  effect_.SetFactor012(v.f);
  effect_.SetFactor345(v.f + 3);
  effect_.SetFactor678(v.f + 6);
}

// --- 34 square blur ---
const PostprocessAnimeLayout PostprocessAnimeSquareBlur::kLayout{34, 32, kSquareBlur};

void PostprocessAnimeSquareBlur::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetType(v.u);
  else effect_.SetOffset(v.f[0]);
}

// --- 35 Gauss blur ---
const PostprocessAnimeLayout PostprocessAnimeGaussBlur::kLayout{35, 80, kGaussBlur};

void PostprocessAnimeGaussBlur::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetOffset(v.f[0]); break;
    case 2: effect_.SetDispersion(v.f[0]); break;
    case 3: effect_.SetIntensity(v.f[0]); break;
    case 4: effect_.SetDownsizeLevel(v.u); break;
  }
}

// --- 36 radial blur ---
const PostprocessAnimeLayout PostprocessAnimeRadialBlur::kLayout{36, 176, kRadialBlur};

void PostprocessAnimeRadialBlur::WriteConstants() { effect_.SetNormalizeLength(RecordInt(8)); }

void PostprocessAnimeRadialBlur::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetScreenPosition(v.f); break;
    case 2:
      effect_.SetPass1Offset(v.f[0]);
      effect_.SetPass2Offset(v.f[1]);
      effect_.SetPass3Offset(v.f[2]);
      break;
    case 3: effect_.SetDispersion(v.f[0]); break;
    case 4: effect_.SetIntensity(v.f[0]); break;
    case 5: effect_.SetAlpha(v.f[0]); break;
    case 6: effect_.SetAlphaWidth(v.f[0]); break;
    case 7: effect_.SetAlphaLerpWidth(v.f[0]); break;
    case 8: effect_.SetDownsizeLevel(v.u); break;
  }
}

// --- 37 bloom ---
const PostprocessAnimeLayout PostprocessAnimeBloom::kLayout{37, 112, kBloom};

void PostprocessAnimeBloom::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0:
      effect_.SetPass1Offset(v.f[0]);
      effect_.SetPass2Offset(v.f[1]);
      effect_.SetPass3Offset(v.f[2]);
      break;
    case 1: effect_.SetMixOffset(v.f[0]); break;
    case 2:
      effect_.SetPass1Intensity(v.f[0]);
      effect_.SetPass2Intensity(v.f[1]);
      effect_.SetPass3Intensity(v.f[2]);
      break;
    case 3: effect_.SetMixIntensity(v.f[0]); break;
    case 4: effect_.SetDownsizeLevel(v.u); break;
  }
}

// --- 38 glare ---
const PostprocessAnimeLayout PostprocessAnimeGlare::kLayout{38, 112, kGlare};

void PostprocessAnimeGlare::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetAngle(v.f[0]); break;
    case 2: effect_.SetAngleInterspoke(v.f[0]); break;
    case 3:
      effect_.SetPass1Offset(v.f[0]);
      effect_.SetPass2Offset(v.f[1]);
      effect_.SetPass3Offset(v.f[2]);
      break;
    case 4: effect_.SetIntensity(v.f[0]); break;
    case 5: effect_.SetDownsizeLevel(v.u); break;
  }
}

// --- 39 lens god-ray ---
const PostprocessAnimeLayout PostprocessAnimeLensGodray::kLayout{39, 228, kGodray};

void PostprocessAnimeLensGodray::WriteConstants() { effect_.SetNormalizeLength(RecordInt(88)); }

void PostprocessAnimeLensGodray::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: {
      const float position[4] = {v.f[0], v.f[1], v.f[2], 1.0f};
      effect_.SetPositionCentre(position);
      break;
    }
    case 1: effect_.SetColor(v.u); break;
    case 2: effect_.SetBlend(v.f[0]); break;
    case 3: effect_.SetPower(v.f[0]); break;
    case 4: effect_.SetIntensity(v.f[0]); break;
    case 5:
      effect_.SetFadeStart(v.f[0]);
      if (v.f[0] > effect_.GetFadeEnd()) effect_.SetFadeEnd(v.f[0]);
      break;
    case 6:
      effect_.SetFadeEnd(v.f[0]);
      if (v.f[0] < effect_.GetFadeStart()) effect_.SetFadeStart(v.f[0]);
      break;
    case 7: effect_.SetFadePower(v.f[0]); break;
    case 8: effect_.SetType(v.u); break;
    case 9:
      effect_.SetPass1Offset(v.f[0]);
      effect_.SetPass2Offset(v.f[1]);
      effect_.SetPass3Offset(v.f[2]);
      break;
    case 10: effect_.SetDispersion(v.f[0]); break;
    case 11: effect_.SetDownsizeLevel(v.u); break;
  }
}

// --- 40 heat shimmer ---
const PostprocessAnimeLayout PostprocessAnimeHeatShimmer::kLayout{40, 168, kHeatShimmer};

void PostprocessAnimeHeatShimmer::AdjustRecord() {
  for (uint32_t offset : {40u, 44u, 56u, 60u}) SetRecordFloat(offset, RecordFloat(offset) * speed());
}

void PostprocessAnimeHeatShimmer::Update(int32_t frames) {
  const int32_t count = int32_t(kLayout.tracks.size());
  for (int32_t i = 0; i < frames; ++i) {
    AdvanceElapsed(1);
    WriteTracks(0, kHeatShimmerAfterStep);
    effect_.Step();
    WriteTracks(kHeatShimmerAfterStep, count);
  }
}

void PostprocessAnimeHeatShimmer::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetStrength(v.f[0]); break;
    case 1: effect_.SetUvScaleTex1(v.f); break;
    case 2: effect_.SetUvScaleTex2(v.f); break;
    case 3: effect_.SetTurbulenceScale(v.f); break;
    case 4: effect_.SetTurbulenceDetail(v.f[0]); break;
    case 5: effect_.SetUvSpeedTex1(v.f); break;
    case 6: effect_.SetUvSpeedTex2(v.f); break;
    case 7: effect_.SetTurbulenceCycle(v.u); break;
  }
}

// --- 46 tone map ---
const PostprocessAnimeLayout PostprocessAnimeToneMap::kLayout{46, 32, kToneMap};

void PostprocessAnimeToneMap::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetExposure(v.f[0]);
  else effect_.SetGamma(v.f[0]);
}

// --- 96 vertical colour gradation ---
const PostprocessAnimeLayout PostprocessAnimeGradationYColor::kLayout{96, 240, kGradation};

// Tracks 1-4 are the colours, 5-8 the values.
void PostprocessAnimeGradationYColor::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetMode(v.u);
  else if (index <= 4) effect_.SetColor(index - 1, Rgb0(v.f).f);
  else effect_.SetValue(index - 5, v.f[0]);
}

