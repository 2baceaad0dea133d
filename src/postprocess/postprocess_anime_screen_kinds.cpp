// Animated effects on the picture alone: kinds 32-40, 46 and 96.
#include "postprocess/postprocess_anime_kinds.h"

namespace {

// Float values, pixel offsets (scaled), unsigned integers, colours.
constexpr PostprocessAnimeTrack F(uint16_t values, uint16_t curve, uint8_t count = 1) {
  return PostprocessAnimeFloatTrack(values, curve, count);
}
constexpr PostprocessAnimeTrack S(uint16_t values, uint16_t curve, uint8_t count = 1) {
  return PostprocessAnimeOffsetTrack(values, curve, count);
}
constexpr PostprocessAnimeTrack U(uint16_t values, uint16_t curve) { return PostprocessAnimeUintTrack(values, curve); }
constexpr PostprocessAnimeTrack C(uint16_t values, uint16_t curve) { return PostprocessAnimeColorTrack(values, curve); }

// A colour group whose fourth value the effects take as 0.
struct Rgb0 {
  float f[4];
  explicit Rgb0(const float* v) : f{v[0], v[1], v[2], 0.0f} {}
};

void Put(PostprocessAnimeValues* values, const float* from, int count) {
  for (int i = 0; i < count; ++i) values->f[i] = from[i];
}

constexpr PostprocessAnimeTrack kColorFilter[] = {U(0, 88), F(8, 96, 4), F(40, 104, 4), F(72, 112), F(80, 120)};
constexpr PostprocessAnimeTrack kBoxFilter[] = {F(0, 72, 9)};
constexpr PostprocessAnimeTrack kSquareBlur[] = {U(0, 16), S(8, 24)};
constexpr PostprocessAnimeTrack kGaussBlur[] = {U(0, 40), S(8, 48), F(16, 56), F(24, 64), U(32, 72)};
constexpr PostprocessAnimeTrack kRadialBlur[] = {U(0, 100),  F(12, 108, 2), S(28, 116, 3), F(52, 124), F(60, 132),
                                                 F(68, 140), F(76, 148),    F(84, 156),    U(92, 164)};
constexpr PostprocessAnimeTrack kBloom[] = {S(0, 72, 3), S(24, 80), F(32, 88, 3), F(56, 96), U(64, 104)};
constexpr PostprocessAnimeTrack kGlare[] = {U(0, 64), F(8, 72), F(16, 80), S(24, 88, 3), F(48, 96), U(56, 104)};
constexpr PostprocessAnimeTrack kGodray[] = {F(0, 132, 3), C(24, 140), F(32, 148),   F(40, 156),
                                             F(48, 164),   F(56, 172), F(64, 180),   F(72, 188),
                                             U(80, 196),   S(92, 204, 3), F(116, 212), U(124, 220)};
// Update order: the tracks written before the effect's step, then after it.
constexpr PostprocessAnimeTrack kHeatShimmer[] = {F(0, 104),     F(8, 112, 2),  F(24, 120, 2), F(72, 144, 2),
                                                  F(88, 152),    F(40, 128, 2), F(56, 136, 2), U(96, 160)};
constexpr int32_t kHeatShimmerAfterStep = 5;
constexpr PostprocessAnimeTrack kToneMap[] = {F(0, 16), F(8, 24)};
constexpr PostprocessAnimeTrack kGradation[] = {U(0, 168),     F(8, 176, 4), F(40, 184, 4), F(72, 192, 4), F(104, 200, 4),
                                                F(136, 208),   F(144, 216),  F(152, 224),   F(160, 232)};

}  // namespace

// --- 32 colour filter ---
const PostprocessAnimeLayout PostprocessAnimeColorFilter::kLayout{32, 128, kColorFilter};

PostprocessAnimeColorFilter::PostprocessAnimeColorFilter(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeColorFilter::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetFactor0(Rgb0(v.f).f); break;
    case 2: effect_.SetFactor1(Rgb0(v.f).f); break;
    case 3: effect_.SetIntensity0(v.f[0]); break;
    case 4: effect_.SetIntensity1(v.f[0]); break;
  }
}

void PostprocessAnimeColorFilter::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: Put(v, effect_.GetFactor0(), 4); break;
    case 2: Put(v, effect_.GetFactor1(), 4); break;
    case 3: v->f[0] = effect_.GetIntensity0(); break;
    case 4: v->f[0] = effect_.GetIntensity1(); break;
  }
}

// --- 33 box filter ---
const PostprocessAnimeLayout PostprocessAnimeBoxFilter::kLayout{33, 80, kBoxFilter};

PostprocessAnimeBoxFilter::PostprocessAnimeBoxFilter(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeBoxFilter::WriteTrack(int32_t, const PostprocessAnimeValues& v) {
  effect_.SetFactor012(v.f);
  effect_.SetFactor345(v.f + 3);
  effect_.SetFactor678(v.f + 6);
}

void PostprocessAnimeBoxFilter::ReadTrack(int32_t, PostprocessAnimeValues* v) const {
  Put(v, effect_.GetFactor012(), 3);
  for (int i = 0; i < 3; ++i) {
    v->f[3 + i] = effect_.GetFactor345()[i];
    v->f[6 + i] = effect_.GetFactor678()[i];
  }
}

// --- 34 square blur ---
const PostprocessAnimeLayout PostprocessAnimeSquareBlur::kLayout{34, 32, kSquareBlur};

PostprocessAnimeSquareBlur::PostprocessAnimeSquareBlur(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeSquareBlur::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetType(v.u);
  else effect_.SetOffset(v.f[0]);
}

void PostprocessAnimeSquareBlur::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  if (index == 0) v->u = effect_.GetType();
  else v->f[0] = effect_.GetOffset();
}

// --- 35 Gauss blur ---
const PostprocessAnimeLayout PostprocessAnimeGaussBlur::kLayout{35, 80, kGaussBlur};

PostprocessAnimeGaussBlur::PostprocessAnimeGaussBlur(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeGaussBlur::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetOffset(v.f[0]); break;
    case 2: effect_.SetDispersion(v.f[0]); break;
    case 3: effect_.SetIntensity(v.f[0]); break;
    case 4: effect_.SetDownsizeLevel(v.u); break;
  }
}

void PostprocessAnimeGaussBlur::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: v->f[0] = effect_.GetOffset(); break;
    case 2: v->f[0] = effect_.GetDispersion(); break;
    case 3: v->f[0] = effect_.GetIntensity(); break;
    case 4: v->u = effect_.GetDownsizeLevel(); break;
  }
}

// --- 36 radial blur ---
const PostprocessAnimeLayout PostprocessAnimeRadialBlur::kLayout{36, 176, kRadialBlur};

PostprocessAnimeRadialBlur::PostprocessAnimeRadialBlur(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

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

void PostprocessAnimeRadialBlur::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: Put(v, effect_.GetScreenPosition(), 2); break;
    case 2:
      v->f[0] = effect_.GetPass1Offset();
      v->f[1] = effect_.GetPass2Offset();
      v->f[2] = effect_.GetPass3Offset();
      break;
    case 3: v->f[0] = effect_.GetDispersion(); break;
    case 4: v->f[0] = effect_.GetIntensity(); break;
    case 5: v->f[0] = effect_.GetAlpha(); break;
    case 6: v->f[0] = effect_.GetAlphaWidth(); break;
    case 7: v->f[0] = effect_.GetAlphaLerpWidth(); break;
    case 8: v->u = effect_.GetDownsizeLevel(); break;
  }
}

// --- 37 bloom ---
const PostprocessAnimeLayout PostprocessAnimeBloom::kLayout{37, 112, kBloom};

PostprocessAnimeBloom::PostprocessAnimeBloom(const void* record, float speed) : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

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

void PostprocessAnimeBloom::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0:
      v->f[0] = effect_.GetPass1Offset();
      v->f[1] = effect_.GetPass2Offset();
      v->f[2] = effect_.GetPass3Offset();
      break;
    case 1: v->f[0] = effect_.GetMixOffset(); break;
    case 2:
      v->f[0] = effect_.GetPass1Intensity();
      v->f[1] = effect_.GetPass2Intensity();
      v->f[2] = effect_.GetPass3Intensity();
      break;
    case 3: v->f[0] = effect_.GetMixIntensity(); break;
    case 4: v->u = effect_.GetDownsizeLevel(); break;
  }
}

// --- 38 glare ---
const PostprocessAnimeLayout PostprocessAnimeGlare::kLayout{38, 112, kGlare};

PostprocessAnimeGlare::PostprocessAnimeGlare(const void* record, float speed) : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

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

void PostprocessAnimeGlare::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: v->f[0] = effect_.GetAngle(); break;
    case 2: v->f[0] = effect_.GetAngleInterspoke(); break;
    case 3:
      v->f[0] = effect_.GetPass1Offset();
      v->f[1] = effect_.GetPass2Offset();
      v->f[2] = effect_.GetPass3Offset();
      break;
    case 4: v->f[0] = effect_.GetIntensity(); break;
    case 5: v->u = effect_.GetDownsizeLevel(); break;
  }
}

// --- 39 lens god-ray ---
const PostprocessAnimeLayout PostprocessAnimeLensGodray::kLayout{39, 228, kGodray};

PostprocessAnimeLensGodray::PostprocessAnimeLensGodray(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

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

void PostprocessAnimeLensGodray::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: Put(v, effect_.GetPositionCentre(), 3); break;
    case 1: v->u = effect_.GetColor(); break;
    case 2: v->f[0] = effect_.GetBlend(); break;
    case 3: v->f[0] = effect_.GetPower(); break;
    case 4: v->f[0] = effect_.GetIntensity(); break;
    case 5: v->f[0] = effect_.GetFadeStart(); break;
    case 6: v->f[0] = effect_.GetFadeEnd(); break;
    case 7: v->f[0] = effect_.GetFadePower(); break;
    case 8: v->u = effect_.GetType(); break;
    case 9:
      v->f[0] = effect_.GetPass1Offset();
      v->f[1] = effect_.GetPass2Offset();
      v->f[2] = effect_.GetPass3Offset();
      break;
    case 10: v->f[0] = effect_.GetDispersion(); break;
    case 11: v->u = effect_.GetDownsizeLevel(); break;
  }
}

// --- 40 heat shimmer ---
const PostprocessAnimeLayout PostprocessAnimeHeatShimmer::kLayout{40, 168, kHeatShimmer};

PostprocessAnimeHeatShimmer::PostprocessAnimeHeatShimmer(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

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

void PostprocessAnimeHeatShimmer::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->f[0] = effect_.GetStrength(); break;
    case 1: Put(v, effect_.GetUvScaleTex1(), 2); break;
    case 2: Put(v, effect_.GetUvScaleTex2(), 2); break;
    case 3: Put(v, effect_.GetTurbulenceScale(), 2); break;
    case 4: v->f[0] = effect_.GetTurbulenceDetail(); break;
    case 5: Put(v, effect_.GetUvSpeedTex1(), 2); break;
    case 6: Put(v, effect_.GetUvSpeedTex2(), 2); break;
    case 7: v->u = effect_.GetTurbulenceCycle(); break;
  }
}

// --- 46 tone map ---
const PostprocessAnimeLayout PostprocessAnimeToneMap::kLayout{46, 32, kToneMap};

PostprocessAnimeToneMap::PostprocessAnimeToneMap(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeToneMap::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetExposure(v.f[0]);
  else effect_.SetGamma(v.f[0]);
}

void PostprocessAnimeToneMap::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  v->f[0] = index == 0 ? effect_.GetExposure() : effect_.GetGamma();
}

// --- 96 vertical colour gradation ---
const PostprocessAnimeLayout PostprocessAnimeGradationYColor::kLayout{96, 240, kGradation};

PostprocessAnimeGradationYColor::PostprocessAnimeGradationYColor(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

// Tracks 1-4 are the colours, 5-8 the values.
void PostprocessAnimeGradationYColor::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index == 0) effect_.SetMode(v.u);
  else if (index <= 4) effect_.SetColor(index - 1, Rgb0(v.f).f);
  else effect_.SetValue(index - 5, v.f[0]);
}

void PostprocessAnimeGradationYColor::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  if (index == 0) v->u = effect_.GetMode();
  else if (index <= 4) Put(v, effect_.GetColor(index - 1), 4);
  else v->f[0] = effect_.GetValue(index - 5);
}
