#pragma once
// The eighteen animated postprocess effects, one per preset record kind:
//
//   32 ColorFilter   33 BoxFilter    34 SquareBlur   35 GaussBlur
//   36 RadialBlur    37 Bloom        38 Glare        39 LensGodray
//   40 HeatShimmer   41 ZFog         42 HFog         43 Fog
//   44 DepthEdge     45 DepthAA      46 ToneMap      47 PhysicalDOF
//   48 SeparateDOF   96 GradationYColor
//
// Each kind's layout (record size, tracks in update order) is its kLayout;
// the record offsets live in the .cpp files beside the parameters they drive.
// Kinds that differ from the common pattern say how below.
#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_blur_effects.h"
#include "postprocess/postprocess_depth_effects.h"
#include "postprocess/postprocess_filter_effects.h"
#include "postprocess/postprocess_fog.h"
#include "postprocess/postprocess_heat_shimmer.h"
#include "postprocess/postprocess_light_effects.h"

// Shorthands for the kinds' track tables: float values, pixel offsets
// (scaled), unsigned integers, colours.
namespace postprocess_anime_tracks {
constexpr PostprocessAnimeTrack F(const char* parameter, uint16_t values, uint16_t curve, uint8_t count = 1) {
  return PostprocessAnimeFloatTrack(parameter, values, curve, count);
}
constexpr PostprocessAnimeTrack S(const char* parameter, uint16_t values, uint16_t curve, uint8_t count = 1) {
  return PostprocessAnimeOffsetTrack(parameter, values, curve, count);
}
constexpr PostprocessAnimeTrack U(const char* parameter, uint16_t values, uint16_t curve) {
  return PostprocessAnimeUintTrack(parameter, values, curve);
}
constexpr PostprocessAnimeTrack C(const char* parameter, uint16_t values, uint16_t curve) {
  return PostprocessAnimeColorTrack(parameter, values, curve);
}
}  // namespace postprocess_anime_tracks

// The members every kind declares: its layout and the track writer. The
// factory builds a kind from the speed, then has it take the record.
#define KT_POSTPROCESS_ANIME_KIND_MEMBERS      \
 public:                                       \
  static const PostprocessAnimeLayout kLayout; \
                                               \
 protected:                                    \
  void WriteTrack(int32_t index, const PostprocessAnimeValues& values) override;
// ... and the constructor of the kinds that do nothing before the record.
#define KT_POSTPROCESS_ANIME_KIND(Name)                              \
 public:                                                             \
  explicit Name(float speed) : PostprocessAnimeOf(kLayout, speed) {} \
  KT_POSTPROCESS_ANIME_KIND_MEMBERS

// The colour factors' fourth values are written as 0.
class PostprocessAnimeColorFilter final : public PostprocessAnimeOf<KtPostprocessColorFilter> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeColorFilter)
};

class PostprocessAnimeBoxFilter final : public PostprocessAnimeOf<KtPostprocessBoxFilter> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeBoxFilter)
};

class PostprocessAnimeSquareBlur final : public PostprocessAnimeOf<KtPostprocessSquareBlur> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeSquareBlur)
};

class PostprocessAnimeGaussBlur final : public PostprocessAnimeOf<KtPostprocessGaussBlur> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeGaussBlur)
};

// The int at 8 is written to "Normalize Length" at construction only.
class PostprocessAnimeRadialBlur final : public PostprocessAnimeOf<KtPostprocessRadialBlur> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeRadialBlur)
  void WriteConstants() override;
};

class PostprocessAnimeBloom final : public PostprocessAnimeOf<KtPostprocessBloom> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeBloom)
};

class PostprocessAnimeGlare final : public PostprocessAnimeOf<KtPostprocessGlare> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeGlare)
};

// The int at 88 is written to "Normalize Length" at construction only; the
// position's w is written as 1. "Fade Start" pushes a smaller "Fade End" up
// to it, then "Fade End" pulls a larger "Fade Start" down to it.
class PostprocessAnimeLensGodray final : public PostprocessAnimeOf<KtPostprocessLensGodray> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeLensGodray)
  void WriteConstants() override;
};

// Steps frame by frame: each frame writes strength, UV scales and turbulence
// scale and detail, runs the effect's one-frame step, then writes the UV
// speeds and the turbulence cycle. The speed also multiplies the start values
// of the two UV speeds of a preset record (not their end values).
class PostprocessAnimeHeatShimmer final : public PostprocessAnimeOf<KtPostprocessHeatShimmer> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeHeatShimmer)
  void AdjustRecord() override;

 public:
  void Update(int32_t frames) override;
};

// One fog element (41: by depth, 42: by height). The int at 0 is the
// element's "Type" (construction only); each point writes its density before
// its distance, and the element's distance setters keep start <= centre <= end.
template <class Fog>
class PostprocessAnimeFogElement final : public PostprocessAnimeOf<Fog> {
 public:
  static const PostprocessAnimeLayout kLayout;
  explicit PostprocessAnimeFogElement(float speed) : PostprocessAnimeOf<Fog>(kLayout, speed) {}

 protected:
  void WriteTrack(int32_t index, const PostprocessAnimeValues& values) override;
  void WriteConstants() override;
};

using PostprocessAnimeZFog = PostprocessAnimeFogElement<KtPostprocessZFog>;
using PostprocessAnimeHFog = PostprocessAnimeFogElement<KtPostprocessHFog>;
template <>
const PostprocessAnimeLayout PostprocessAnimeFogElement<KtPostprocessZFog>::kLayout;
template <>
const PostprocessAnimeLayout PostprocessAnimeFogElement<KtPostprocessHFog>::kLayout;
extern template class PostprocessAnimeFogElement<KtPostprocessZFog>;
extern template class PostprocessAnimeFogElement<KtPostprocessHFog>;

// Both elements (their "Type" ints at 0 and 52, construction only), the
// "Fog Type", and the two colours written to both elements.
class PostprocessAnimeFog final : public PostprocessAnimeOf<KtPostprocessFog> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeFog)
  void WriteConstants() override;
};

class PostprocessAnimeDepthEdge final : public PostprocessAnimeOf<KtPostprocessDepthEdge> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeDepthEdge)
};

class PostprocessAnimeDepthAA final : public PostprocessAnimeOf<KtPostprocessDepthAA> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeDepthAA)
};

class PostprocessAnimeToneMap final : public PostprocessAnimeOf<KtPostprocessToneMap> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeToneMap)
};

// "DOF Type" is set to 2 at construction, whatever the engine's default.
class PostprocessAnimePhysicalDOF final : public PostprocessAnimeOf<KtPostprocessDOF> {
 public:
  explicit PostprocessAnimePhysicalDOF(float speed) : PostprocessAnimeOf(kLayout, speed) { effect_.SetDOFType(2); }
  KT_POSTPROCESS_ANIME_KIND_MEMBERS
};

// "DOF Type" is set to 0 at construction, whatever the engine's default.
class PostprocessAnimeSeparateDOF final : public PostprocessAnimeOf<KtPostprocessDOF> {
 public:
  explicit PostprocessAnimeSeparateDOF(float speed) : PostprocessAnimeOf(kLayout, speed) { effect_.SetDOFType(0); }
  KT_POSTPROCESS_ANIME_KIND_MEMBERS
};

// The colours' fourth values are written as 0.
class PostprocessAnimeGradationYColor final : public PostprocessAnimeOf<GradationYColor> {
  KT_POSTPROCESS_ANIME_KIND(PostprocessAnimeGradationYColor)
};

#undef KT_POSTPROCESS_ANIME_KIND
#undef KT_POSTPROCESS_ANIME_KIND_MEMBERS
