// Animated effects that read the scene's depth: kinds 41-45, 47 and 48.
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

// A fog element's six point tracks, each point's density before its distance.
constexpr PostprocessAnimeTrack kFogElement[] = {F(12, 76), F(4, 68),   F(28, 92), F(20, 84),
                                                 F(44, 108), F(36, 100), C(52, 116), C(60, 124)};
constexpr PostprocessAnimeTrack kFog[] = {
    F(12, 136), F(4, 128), F(28, 152), F(20, 144), F(44, 168), F(36, 160),  // ZFog
    F(64, 184), F(56, 176), F(80, 200), F(72, 192), F(96, 216), F(88, 208),  // HFog
    U(104, 224), C(112, 232), C(120, 240)};
constexpr PostprocessAnimeTrack kDepthEdge[] = {U(0, 40), S(8, 48), F(16, 56), F(24, 64), C(32, 72)};
constexpr PostprocessAnimeTrack kDepthAA[] = {U(0, 24), F(8, 32), F(16, 40)};
constexpr PostprocessAnimeTrack kPhysicalDOF[] = {S(0, 64), F(8, 72), F(16, 80, 3), F(40, 88), F(48, 96), F(56, 104)};
constexpr PostprocessAnimeTrack kSeparateDOF[] = {F(0, 88),   F(8, 96),   F(16, 104), F(24, 112),   F(32, 120),
                                                  F(40, 128), S(48, 136), F(56, 144), F(64, 152, 3)};

// Point tracks 0-5 of an element in the order above; 6 and 7 its colours.
void WriteElement(KtPostprocessFogElement& element, int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: element.SetStartDensity(v.f[0]); break;
    case 1: element.SetStartDistance(v.f[0]); break;
    case 2: element.SetCenterDensity(v.f[0]); break;
    case 3: element.SetCenterDistance(v.f[0]); break;
    case 4: element.SetEndDensity(v.f[0]); break;
    case 5: element.SetEndDistance(v.f[0]); break;
    case 6: element.SetColorDensityLow(v.u); break;
    case 7: element.SetColorDensityHigh(v.u); break;
  }
}

void ReadElement(const KtPostprocessFogElement& element, int32_t index, PostprocessAnimeValues* v) {
  switch (index) {
    case 0: v->f[0] = element.GetStartDensity(); break;
    case 1: v->f[0] = element.GetStartDistance(); break;
    case 2: v->f[0] = element.GetCenterDensity(); break;
    case 3: v->f[0] = element.GetCenterDistance(); break;
    case 4: v->f[0] = element.GetEndDensity(); break;
    case 5: v->f[0] = element.GetEndDistance(); break;
    case 6: v->u = element.GetColorDensityLow(); break;
    case 7: v->u = element.GetColorDensityHigh(); break;
  }
}

}  // namespace

// --- 41 Z fog, 42 height fog ---
const PostprocessAnimeLayout PostprocessAnimeZFog::kLayout{41, 136, kFogElement};
const PostprocessAnimeLayout PostprocessAnimeHFog::kLayout{42, 136, kFogElement};

PostprocessAnimeZFog::PostprocessAnimeZFog(const void* record, float speed) : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}
void PostprocessAnimeZFog::WriteConstants() { effect_.element().SetType(RecordInt(0)); }
void PostprocessAnimeZFog::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  WriteElement(effect_.element(), index, v);
}
void PostprocessAnimeZFog::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  ReadElement(effect_.element(), index, v);
}

PostprocessAnimeHFog::PostprocessAnimeHFog(const void* record, float speed) : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}
void PostprocessAnimeHFog::WriteConstants() { effect_.element().SetType(RecordInt(0)); }
void PostprocessAnimeHFog::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  WriteElement(effect_.element(), index, v);
}
void PostprocessAnimeHFog::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  ReadElement(effect_.element(), index, v);
}

// --- 43 fog with both elements ---
// Tracks 0-5 drive the Z element, 6-11 the height element, 12 the fog type,
// 13 and 14 the colours of both.
const PostprocessAnimeLayout PostprocessAnimeFog::kLayout{43, 248, kFog};

PostprocessAnimeFog::PostprocessAnimeFog(const void* record, float speed) : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeFog::WriteConstants() {
  effect_.z_fog().SetType(RecordInt(0));
  effect_.h_fog().SetType(RecordInt(52));
}

void PostprocessAnimeFog::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  if (index < 6) {
    WriteElement(effect_.z_fog(), index, v);
  } else if (index < 12) {
    WriteElement(effect_.h_fog(), index - 6, v);
  } else if (index == 12) {
    effect_.SetFogType(v.u);
  } else {
    WriteElement(effect_.z_fog(), index - 7, v);
    WriteElement(effect_.h_fog(), index - 7, v);
  }
}

void PostprocessAnimeFog::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  if (index < 6) {
    ReadElement(effect_.z_fog(), index, v);
  } else if (index < 12) {
    ReadElement(effect_.h_fog(), index - 6, v);
  } else if (index == 12) {
    v->u = effect_.GetFogType();
  } else {
    ReadElement(effect_.z_fog(), index - 7, v);
  }
}

// --- 44 depth edge ---
const PostprocessAnimeLayout PostprocessAnimeDepthEdge::kLayout{44, 80, kDepthEdge};

PostprocessAnimeDepthEdge::PostprocessAnimeDepthEdge(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeDepthEdge::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetOffset(v.f[0]); break;
    case 2: effect_.SetLength(v.f[0]); break;
    case 3: effect_.SetAlpha(v.f[0]); break;
    case 4: effect_.SetColor(v.u); break;
  }
}

void PostprocessAnimeDepthEdge::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: v->f[0] = effect_.GetOffset(); break;
    case 2: v->f[0] = effect_.GetLength(); break;
    case 3: v->f[0] = effect_.GetAlpha(); break;
    case 4: v->u = effect_.GetColor(); break;
  }
}

// --- 45 depth anti-aliasing ---
const PostprocessAnimeLayout PostprocessAnimeDepthAA::kLayout{45, 48, kDepthAA};

PostprocessAnimeDepthAA::PostprocessAnimeDepthAA(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  Construct(record);
}

void PostprocessAnimeDepthAA::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetIntensity(v.f[0]); break;
    case 2: effect_.SetLength(v.f[0]); break;
  }
}

void PostprocessAnimeDepthAA::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->u = effect_.GetType(); break;
    case 1: v->f[0] = effect_.GetIntensity(); break;
    case 2: v->f[0] = effect_.GetLength(); break;
  }
}

// --- 47 physical depth of field ---
const PostprocessAnimeLayout PostprocessAnimePhysicalDOF::kLayout{47, 112, kPhysicalDOF};

PostprocessAnimePhysicalDOF::PostprocessAnimePhysicalDOF(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  effect_.SetDOFType(2);
  Construct(record);
}

void PostprocessAnimePhysicalDOF::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetBlurOffset(v.f[0]); break;
    case 1: effect_.SetBlurDispersion(v.f[0]); break;
    case 2:
      effect_.SetSmallBlurRatio(v.f[0]);
      effect_.SetMediumBlurRatio(v.f[1]);
      effect_.SetLargeBlurRatio(v.f[2]);
      break;
    case 3: effect_.SetAperture(v.f[0]); break;
    case 4: effect_.SetPlaneInFocus(v.f[0]); break;
    case 5: effect_.SetFocalLength(v.f[0]); break;
  }
}

void PostprocessAnimePhysicalDOF::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->f[0] = effect_.GetBlurOffset(); break;
    case 1: v->f[0] = effect_.GetBlurDispersion(); break;
    case 2:
      v->f[0] = effect_.GetSmallBlurRatio();
      v->f[1] = effect_.GetMediumBlurRatio();
      v->f[2] = effect_.GetLargeBlurRatio();
      break;
    case 3: v->f[0] = effect_.GetAperture(); break;
    case 4: v->f[0] = effect_.GetPlaneInFocus(); break;
    case 5: v->f[0] = effect_.GetFocalLength(); break;
  }
}

// --- 48 separate depth of field ---
const PostprocessAnimeLayout PostprocessAnimeSeparateDOF::kLayout{48, 160, kSeparateDOF};

PostprocessAnimeSeparateDOF::PostprocessAnimeSeparateDOF(const void* record, float speed)
    : PostprocessAnimeOf(kLayout, speed) {
  effect_.SetDOFType(0);
  Construct(record);
}

void PostprocessAnimeSeparateDOF::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetNearBlurDegree(v.f[0]); break;
    case 1: effect_.SetNearStartDistance(v.f[0]); break;
    case 2: effect_.SetNearEndDistance(v.f[0]); break;
    case 3: effect_.SetFarBlurDegree(v.f[0]); break;
    case 4: effect_.SetFarStartDistance(v.f[0]); break;
    case 5: effect_.SetFarEndDistance(v.f[0]); break;
    case 6: effect_.SetBlurOffset(v.f[0]); break;
    case 7: effect_.SetBlurDispersion(v.f[0]); break;
    case 8:
      effect_.SetSmallBlurRatio(v.f[0]);
      effect_.SetMediumBlurRatio(v.f[1]);
      effect_.SetLargeBlurRatio(v.f[2]);
      break;
  }
}

void PostprocessAnimeSeparateDOF::ReadTrack(int32_t index, PostprocessAnimeValues* v) const {
  switch (index) {
    case 0: v->f[0] = effect_.GetNearBlurDegree(); break;
    case 1: v->f[0] = effect_.GetNearStartDistance(); break;
    case 2: v->f[0] = effect_.GetNearEndDistance(); break;
    case 3: v->f[0] = effect_.GetFarBlurDegree(); break;
    case 4: v->f[0] = effect_.GetFarStartDistance(); break;
    case 5: v->f[0] = effect_.GetFarEndDistance(); break;
    case 6: v->f[0] = effect_.GetBlurOffset(); break;
    case 7: v->f[0] = effect_.GetBlurDispersion(); break;
    case 8:
      v->f[0] = effect_.GetSmallBlurRatio();
      v->f[1] = effect_.GetMediumBlurRatio();
      v->f[2] = effect_.GetLargeBlurRatio();
      break;
  }
}
