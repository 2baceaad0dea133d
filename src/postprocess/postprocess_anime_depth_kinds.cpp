// Animated effects that read the scene's depth: kinds 41-45, 47 and 48.
#include "postprocess/postprocess_anime_kinds.h"

namespace {

using namespace postprocess_anime_tracks;

// A fog point's density, the second value of its (distance, density) parameter.
constexpr PostprocessAnimeTrack Density(const char* point, uint16_t values, uint16_t curve) {
  PostprocessAnimeTrack track = F(point, values, curve);
  track.first = 1;
  return track;
}

// A fog element's six point tracks, each point's density before its distance.
constexpr PostprocessAnimeTrack kFogElement[] = {
    Density("Start", 12, 76),  F("Start", 4, 68),   Density("Center", 28, 92),        F("Center", 20, 84),
    Density("End", 44, 108),   F("End", 36, 100),   C("Color Density Low", 52, 116), C("Color Density High", 60, 124)};
// The colours are written to both elements and read from the Z element.
constexpr PostprocessAnimeTrack kFog[] = {
    Density("ZFog Start", 12, 136), F("ZFog Start", 4, 128),  Density("ZFog Center", 28, 152),
    F("ZFog Center", 20, 144),      Density("ZFog End", 44, 168), F("ZFog End", 36, 160),
    Density("HFog Start", 64, 184), F("HFog Start", 56, 176), Density("HFog Center", 80, 200),
    F("HFog Center", 72, 192),      Density("HFog End", 96, 216), F("HFog End", 88, 208),
    U("Fog Type", 104, 224),        C("ZFog Color Density Low", 112, 232), C("ZFog Color Density High", 120, 240)};
constexpr PostprocessAnimeTrack kDepthEdge[] = {U("Type", 0, 40), S("Offset", 8, 48), F("Length", 16, 56),
                                                F("Alpha", 24, 64), C("Color", 32, 72)};
constexpr PostprocessAnimeTrack kDepthAA[] = {U("Type", 0, 24), F("Intensity", 8, 32), F("Length", 16, 40)};
constexpr PostprocessAnimeTrack kPhysicalDOF[] = {S("Blur Offset", 0, 64),        F("Blur Dispersion", 8, 72),
                                                  F("Small Blur Ratio", 16, 80, 3), F("Aperture", 40, 88),
                                                  F("Plane In Focus", 48, 96),     F("Focal Length", 56, 104)};
constexpr PostprocessAnimeTrack kSeparateDOF[] = {
    F("Near Blur Degree", 0, 88),    F("Near Start Distance", 8, 96), F("Near End Distance", 16, 104),
    F("Far Blur Degree", 24, 112),   F("Far Start Distance", 32, 120), F("Far End Distance", 40, 128),
    S("Blur Offset", 48, 136),       F("Blur Dispersion", 56, 144),   F("Small Blur Ratio", 64, 152, 3)};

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

}  // namespace

// --- 41 Z fog, 42 height fog ---
template <>
const PostprocessAnimeLayout PostprocessAnimeFogElement<KtPostprocessZFog>::kLayout{41, 136, kFogElement};
template <>
const PostprocessAnimeLayout PostprocessAnimeFogElement<KtPostprocessHFog>::kLayout{42, 136, kFogElement};

template <class Fog>
void PostprocessAnimeFogElement<Fog>::WriteConstants() {
  this->effect_.element().SetType(this->RecordInt(0));
}

template <class Fog>
void PostprocessAnimeFogElement<Fog>::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  WriteElement(this->effect_.element(), index, v);
}

template class PostprocessAnimeFogElement<KtPostprocessZFog>;
template class PostprocessAnimeFogElement<KtPostprocessHFog>;

// --- 43 fog with both elements ---
// Tracks 0-5 drive the Z element, 6-11 the height element, 12 the fog type,
// 13 and 14 the colours of both.
const PostprocessAnimeLayout PostprocessAnimeFog::kLayout{43, 248, kFog};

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

// --- 44 depth edge ---
const PostprocessAnimeLayout PostprocessAnimeDepthEdge::kLayout{44, 80, kDepthEdge};

void PostprocessAnimeDepthEdge::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetOffset(v.f[0]); break;
    case 2: effect_.SetLength(v.f[0]); break;
    case 3: effect_.SetAlpha(v.f[0]); break;
    case 4: effect_.SetColor(v.u); break;
  }
}

// --- 45 depth anti-aliasing ---
const PostprocessAnimeLayout PostprocessAnimeDepthAA::kLayout{45, 48, kDepthAA};

void PostprocessAnimeDepthAA::WriteTrack(int32_t index, const PostprocessAnimeValues& v) {
  switch (index) {
    case 0: effect_.SetType(v.u); break;
    case 1: effect_.SetIntensity(v.f[0]); break;
    case 2: effect_.SetLength(v.f[0]); break;
  }
}

// --- 47 physical depth of field ---
const PostprocessAnimeLayout PostprocessAnimePhysicalDOF::kLayout{47, 112, kPhysicalDOF};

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

// --- 48 separate depth of field ---
const PostprocessAnimeLayout PostprocessAnimeSeparateDOF::kLayout{48, 160, kSeparateDOF};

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

