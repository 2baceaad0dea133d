#include "kernel/job_animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "kernel/heap.h"
#include "kernel/vector_clones.h"

namespace {

constexpr KtVector kIdentityTranslation = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr KtQuaternion kIdentityRotation = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr KtVector kIdentityScale = {1.0f, 1.0f, 1.0f, 0.0f};

void SetIdentity(AnimationPoseEntry* entry) {
  entry->translation = kIdentityTranslation;
  entry->rotation = kIdentityRotation;
  entry->scale = kIdentityScale;
}

// Four floats, one per lane: each operation works lane by lane exactly as it
// would on one float, so four computations share the instructions of one.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Splat(float v) { return Float4{v, v, v, v}; }

inline Float4 Load4(const KtVector& v) {
  Float4 out;
  std::memcpy(&out, &v, sizeof(out));
  return out;
}

inline KtVector Store4(Float4 v) {
  KtVector out;
  std::memcpy(&out, &v, sizeof(out));
  return out;
}

// a x s + b x t, per component.
inline KtVector Combine(const KtVector& a, float s, const KtVector& b, float t) {
  return KtVector{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t};
}

KtVector LoadVector(const float* p) { return KtVector{p[0], p[1], p[2], p[3]}; }

bool TestBit(const uint8_t* mask, int32_t index) {
  return mask != nullptr && (mask[index >> 3] & (1u << (index & 7))) != 0;
}

void SetBit(uint8_t* mask, int32_t index) {
  if (mask != nullptr) mask[index >> 3] = static_cast<uint8_t>(mask[index >> 3] | (1u << (index & 7)));
}

// Key counts come from data as unsigned; anything past int32 counts as no keys.
int32_t KeyCount(uint32_t count) { return count > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int32_t>(count); }

int32_t* HintOf(int32_t* hints, int32_t index) { return hints ? hints + index : nullptr; }

// The layer's track for output slot `index`, or -1 when it has none. A remap
// entry past the layer's tracks is taken as none rather than read out of range.
int32_t RemapBone(const AnimationLayer& layer, int32_t index) {
  if (layer.bone_remap == nullptr || layer.pose == nullptr) return -1;
  const uint16_t r = layer.bone_remap[index];
  return r == kAnimationNoTrack || r >= layer.bone_track_count ? -1 : r;
}

int32_t RemapFloat(const AnimationLayer& layer, int32_t index) {
  if (layer.float_remap == nullptr || layer.floats == nullptr) return -1;
  const uint16_t r = layer.float_remap[index];
  return r == kAnimationNoTrack || r >= layer.float_track_count ? -1 : r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sampling and quaternion helpers
//
// The job's loops call the inline forms below; the exported functions are the
// same code, so a pose sampled through either is the same to the last bit.

namespace {

inline KtQuaternion DecodeKey(uint64_t packed) {
  constexpr float kStep = 0.0000009536752f;  // 1 / 1048575
  constexpr float kRange = 1.4142135f;
  const float a = (static_cast<float>(packed & 0xFFFFF) * kStep - 0.5f) * kRange;
  const float b = (static_cast<float>((packed >> 20) & 0xFFFFF) * kStep - 0.5f) * kRange;
  const float c = (static_cast<float>((packed >> 40) & 0xFFFFF) * kStep - 0.5f) * kRange;
  const float rest = 1.0f - a * a - b * b - c * c;
  const float omitted = rest > 0.0f ? std::sqrt(rest) : 0.0f;
  switch (static_cast<uint32_t>(packed >> 60)) {
    case 0:
      return KtQuaternion{omitted, a, b, c};
    case 1:
      return KtQuaternion{a, omitted, b, c};
    case 2:
      return KtQuaternion{a, b, omitted, c};
    case 3:
      return KtQuaternion{a, b, c, omitted};
    default:
      return KtQuaternion{a, b, c, 0.0f};  // position codes 4-15 leave w at 0
  }
}

// The segment of `time` and its fraction as the quotient *numerator /
// *denominator (0 / 1 and 1 / 1 where the fraction is 0 or 1): the sampling
// divides the three channels' fractions in one go.
inline void FindSegmentParts(float time, const float* times, int32_t count, int32_t* hint, int32_t* segment,
                             float* numerator, float* denominator) {
  *segment = 0;
  *numerator = 0.0f;
  *denominator = 1.0f;
  if (count < 2) return;
  if (time <= times[0]) return;
  if (time >= times[count - 1]) {
    *segment = count - 2;
    *numerator = 1.0f;
    return;
  }
  // Start after the hint, wrapping once from the end to key 1.
  int32_t start = hint ? *hint + 1 : 1;
  if (start < 1 || start >= count) start = 1;
  int32_t j = start;
  for (int32_t tries = 0; tries < count - 1; ++tries) {
    if (times[j - 1] <= time && time < times[j]) {
      *segment = j - 1;
      *numerator = time - times[j - 1];
      *denominator = times[j] - times[j - 1];
      if (hint) *hint = j - 1;
      return;
    }
    if (++j >= count) j = 1;
  }
  // Key times out of order (or a NaN time): key 0.
}

inline void SegmentParts(float time, const float* times, int32_t count, int32_t* hint, int32_t* segment,
                         float* numerator, float* denominator) {
  if (count < 2 || times == nullptr) {
    *segment = 0;
    *numerator = 0.0f;
    *denominator = 1.0f;
    return;
  }
  FindSegmentParts(time, times, count, hint, segment, numerator, denominator);
}

inline void Segment(float time, const float* times, int32_t count, int32_t* hint, int32_t* segment, float* fraction) {
  float numerator, denominator;
  SegmentParts(time, times, count, hint, segment, &numerator, &denominator);
  *fraction = numerator / denominator;
}

// The weights sin((1 - t) angle) / sin(angle) and sin(t angle) / sin(angle)
// come from a polynomial in cos(angle) instead of acos and three sines
// wherever that series converges fast: with x = cos(angle) from 0.5 to 1
// (the short way's rotations up to 120 degrees apart, every key pair of a
// sampled motion) eight terms, the last one scaled, stay within 1e-7 of the
// trigonometric weights; wider angles take the trigonometric form. At x = 1
// (no angle, or a dot product clamped there) the weights are exactly 1 - t
// and t, the plain lerp; t = 0 and t = 1 give a and b exactly. This is the
// animation job's hottest step (three slerps a node and frame).
constexpr int32_t kSlerpTerms = 8;
constexpr float kSlerpSeriesFrom = 0.5f;
constexpr float kSlerpCorrection = 1.3f;
// 1 / (i (2i + 1)) and i / (2i + 1) for i = 1..8, the last pair scaled by the correction.
constexpr float kSlerpU[kSlerpTerms] = {1.0f / (1 * 3),  1.0f / (2 * 5),  1.0f / (3 * 7),
                                        1.0f / (4 * 9),  1.0f / (5 * 11), 1.0f / (6 * 13),
                                        1.0f / (7 * 15), kSlerpCorrection / (8 * 17)};
constexpr float kSlerpV[kSlerpTerms] = {1.0f / 3,  2.0f / 5,  3.0f / 7,  4.0f / 9,
                                        5.0f / 11, 6.0f / 13, 7.0f / 15, kSlerpCorrection * 8 / 17};

// The series' two weights, for 1 - t and t, for x = cos(angle) in 0.5..1.
// Each is a chain of dependent steps; computed side by side, the two chains
// overlap instead of one waiting for the other.
inline void SeriesWeights(float t, float x_minus_1, float* first, float* second) {
  const float t0 = 1.0f - t, t1 = t;
  const float s0 = t0 * t0, s1 = t1 * t1;
  float sum0 = 1.0f, sum1 = 1.0f;
  for (int32_t i = kSlerpTerms - 1; i >= 0; --i) {
    sum0 = 1.0f + (kSlerpU[i] * s0 - kSlerpV[i]) * x_minus_1 * sum0;
    sum1 = 1.0f + (kSlerpU[i] * s1 - kSlerpV[i]) * x_minus_1 * sum1;
  }
  *first = t0 * sum0;
  *second = t1 * sum1;
}

// What a slerp between two rotations needs that does not depend on the
// fraction: the short way's dot product and sign, and for wide angles the
// angle and its sine.
struct SlerpSetup {
  float dot;
  float sign;
  float angle;
  float sine;
};

inline SlerpSetup PrepareSlerp(const KtQuaternion& a, const KtQuaternion& b) {
  SlerpSetup setup{a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 1.0f, 0.0f, 0.0f};
  if (setup.dot < 0.0f) {
    setup.sign = -1.0f;
    setup.dot = -setup.dot;
  }
  // Past 1 (keys a little longer than unit, or equal rotations) there is no
  // angle: the plain lerp.
  if (setup.dot > 1.0f) setup.dot = 1.0f;
  if (!(setup.dot >= kSlerpSeriesFrom)) {
    // Wide angles, and a NaN, as the trigonometric form gives them.
    setup.angle = std::acos(setup.dot);
    setup.sine = std::sin(setup.angle);
  }
  return setup;
}

inline KtQuaternion Slerp(const KtQuaternion& a, const KtQuaternion& b, const SlerpSetup& setup, float x) {
  if (setup.dot >= kSlerpSeriesFrom) {
    float first, second;
    SeriesWeights(x, setup.dot - 1.0f, &first, &second);
    return Combine(a, first, b, setup.sign * second);
  }
  if (!(setup.sine >= 0.000001f)) return Combine(a, 1.0f - x, b, setup.sign * x);
  return Combine(a, std::sin((1.0f - x) * setup.angle) / setup.sine, b,
                 setup.sign * std::sin(x * setup.angle) / setup.sine);
}

inline KtQuaternion Slerp(const KtQuaternion& a, const KtQuaternion& b, float x) {
  return Slerp(a, b, PrepareSlerp(a, b), x);
}

// The series' two weights for sixteen lanes of fractions t and cosines minus
// one, each lane the steps SeriesWeights takes; with factor0 and factor1 (one
// shared fraction) each term's factor comes from them instead. Sixteen lanes
// are four independent chains of eight-wide vectors, enough to keep the
// multiplier busy while each chain waits on its last step. Where the
// processor has 256-bit vectors an eight-wide vector is one register, else
// two (the same arithmetic lane by lane either way: no fused multiply-add).
typedef float Float8 __attribute__((vector_size(32)));

KT_AVX_CLONES
void SeriesWeights16(const float* t, const float* x_minus_1, const float* factor0, const float* factor1,
                     float* first, float* second) {
  constexpr int32_t kHalves = 2;
  Float8 t1[kHalves], x1[kHalves];
  std::memcpy(t1, t, sizeof(t1));
  std::memcpy(x1, x_minus_1, sizeof(x1));
  const Float8 one = {1, 1, 1, 1, 1, 1, 1, 1};
  Float8 t0[kHalves], sum0[kHalves], sum1[kHalves];
  for (int32_t h = 0; h < kHalves; ++h) {
    t0[h] = one - t1[h];
    sum0[h] = sum1[h] = one;
  }
  if (factor0 != nullptr && factor1 != nullptr) {
    for (int32_t i = kSlerpTerms - 1; i >= 0; --i) {
      const float a = factor0[i], b = factor1[i];
      const Float8 c0 = {a, a, a, a, a, a, a, a}, c1 = {b, b, b, b, b, b, b, b};
      for (int32_t h = 0; h < kHalves; ++h) {
        sum0[h] = one + c0 * x1[h] * sum0[h];
        sum1[h] = one + c1 * x1[h] * sum1[h];
      }
    }
  } else {
    Float8 s0[kHalves], s1[kHalves];
    for (int32_t h = 0; h < kHalves; ++h) {
      s0[h] = t0[h] * t0[h];
      s1[h] = t1[h] * t1[h];
    }
    for (int32_t i = kSlerpTerms - 1; i >= 0; --i) {
      const float a = kSlerpU[i], b = kSlerpV[i];
      const Float8 u = {a, a, a, a, a, a, a, a}, v = {b, b, b, b, b, b, b, b};
      for (int32_t h = 0; h < kHalves; ++h) {
        sum0[h] = one + (u * s0[h] - v) * x1[h] * sum0[h];
        sum1[h] = one + (u * s1[h] - v) * x1[h] * sum1[h];
      }
    }
  }
  for (int32_t h = 0; h < kHalves; ++h) {
    const Float8 f = t0[h] * sum0[h], g = t1[h] * sum1[h];
    std::memcpy(first + 8 * h, &f, sizeof(f));
    std::memcpy(second + 8 * h, &g, sizeof(g));
  }
}

// Up to sixteen slerps in the series' range, their weights worked out
// together by SeriesWeights16. The series is a chain of dependent steps, the
// longest part of the job. Each lane takes the steps SeriesWeights takes, so
// a result is the one Slerp gives.
class SlerpBatch {
 public:
  SlerpBatch() = default;
  // A batch whose every slerp is at fraction `x` (a layer's share in the
  // blend): each term's factor of the series is the same in every lane.
  explicit SlerpBatch(float x) : shared_(true), shared_x_(x) {
    const float t0 = 1.0f - x, t1 = x;
    const float s0 = t0 * t0, s1 = t1 * t1;
    for (int32_t i = 0; i < kSlerpTerms; ++i) {
      factor0_[i] = kSlerpU[i] * s0 - kSlerpV[i];
      factor1_[i] = kSlerpU[i] * s1 - kSlerpV[i];
    }
  }
  ~SlerpBatch() { Flush(); }
  SlerpBatch(const SlerpBatch&) = delete;
  SlerpBatch& operator=(const SlerpBatch&) = delete;

  // *out becomes the slerp of a and b at x; prepared is their PrepareSlerp.
  void Add(KtQuaternion* out, const KtQuaternion& a, const KtQuaternion& b, const SlerpSetup& prepared, float x) {
    if (!(prepared.dot >= kSlerpSeriesFrom) || (shared_ && !SameBits(x, shared_x_))) {
      *out = Slerp(a, b, prepared, x);
      return;
    }
    Push(out, a, b, prepared, x);
  }

  // Add at the one fraction of a batch made for one (no check of the fraction).
  void AddAtSharedFraction(KtQuaternion* out, const KtQuaternion& a, const KtQuaternion& b,
                           const SlerpSetup& prepared) {
    if (!(prepared.dot >= kSlerpSeriesFrom)) {
      *out = Slerp(a, b, prepared, shared_x_);
      return;
    }
    Push(out, a, b, prepared, shared_x_);
  }

  // Writes every slerp added so far.
  void Flush() {
    if (count_ == 0) return;
    for (int32_t i = count_; i < kLanes; ++i) t_[i] = x_minus_1_[i] = 0.0f;
    alignas(32) float first[kLanes], second[kLanes];
    SeriesWeights16(t_, x_minus_1_, shared_ ? factor0_ : nullptr, shared_ ? factor1_ : nullptr, first, second);
    for (int32_t i = 0; i < count_; ++i) {
      *out_[i] = Store4(Load4(a_[i]) * Splat(first[i]) + Load4(b_[i]) * Splat(sign_[i] * second[i]));
    }
    count_ = 0;
  }

 private:
  void Push(KtQuaternion* out, const KtQuaternion& a, const KtQuaternion& b, const SlerpSetup& prepared, float x) {
    out_[count_] = out;
    a_[count_] = a;
    b_[count_] = b;
    t_[count_] = x;
    x_minus_1_[count_] = prepared.dot - 1.0f;
    sign_[count_] = prepared.sign;
    if (++count_ == kLanes) Flush();
  }

  static constexpr int32_t kLanes = 16;
  KtQuaternion a_[kLanes];
  KtQuaternion b_[kLanes];
  KtQuaternion* out_[kLanes] = {};
  alignas(32) float t_[kLanes] = {};
  alignas(32) float x_minus_1_[kLanes] = {};
  float sign_[kLanes] = {};
  int32_t count_ = 0;
  bool shared_ = false;
  float shared_x_ = 0.0f;
  float factor0_[kSlerpTerms] = {};
  float factor1_[kSlerpTerms] = {};

  static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

inline KtQuaternion Normalized(const KtQuaternion& q) {
  const float sum = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  const float length = sum > 0.0f ? std::sqrt(sum) : 0.0f;
  if (length > 0.000001f) return KtQuaternion{q.x / length, q.y / length, q.z / length, q.w / length};
  return kIdentityRotation;
}

inline KtQuaternion SampleRotation(int32_t count, const void* keys, float fraction) {
  if (count <= 0 || keys == nullptr) return kIdentityRotation;
  // Keys sit in block data at any 4-byte position: read them bytewise.
  uint64_t packed[2];
  std::memcpy(packed, keys, (count == 1 ? 1 : 2) * sizeof(uint64_t));
  const KtQuaternion first = DecodeKey(packed[0]);
  if (count == 1) return first;
  return Slerp(first, DecodeKey(packed[1]), fraction);
}

// The decoded keys at `keys` (a segment's two packed rotations) and their
// slerp's setup, decoded into `cache` unless it holds them already.
inline const AnimationRotationCache& CachedKeys(AnimationRotationCache* cache, const void* keys) {
  if (cache->keys != keys) {
    uint64_t packed[2];
    std::memcpy(packed, keys, sizeof(packed));
    cache->first = DecodeKey(packed[0]);
    cache->next = DecodeKey(packed[1]);
    const SlerpSetup setup = PrepareSlerp(cache->first, cache->next);
    cache->dot = setup.dot;
    cache->sign = setup.sign;
    cache->angle = setup.angle;
    cache->sine = setup.sine;
    cache->keys = keys;
  }
  return *cache;
}

// Whether the track's three channels have the same key times: the same
// number (two or more) and the same bits, so every search over them finds
// the same segment and fraction. Kept in the track's record after the first
// look.
inline bool SameKeyTimes(const AnimationTrack& track) {
  const uint32_t count = track.key_counts[AnimationTrack::kTranslation];
  const float* times = track.channels[AnimationTrack::kTranslation].times;
  if (count < 2 || count > static_cast<uint32_t>(INT32_MAX) || times == nullptr) return false;
  for (int32_t c = AnimationTrack::kRotation; c <= AnimationTrack::kScale; ++c) {
    const float* other = track.channels[c].times;
    if (track.key_counts[c] != count || other == nullptr) return false;
    if (other != times && std::memcmp(other, times, sizeof(float) * count) != 0) return false;
  }
  return true;
}

inline bool SharesKeyTimes(AnimationRotationCache* record, const AnimationTrack& track) {
  if (record->key_times == AnimationRotationCache::kKeyTimesUnknown) {
    record->key_times =
        SameKeyTimes(track) ? AnimationRotationCache::kKeyTimesShared : AnimationRotationCache::kKeyTimesOwn;
  }
  return record->key_times == AnimationRotationCache::kKeyTimesShared;
}

// Between the key at `keys` and the next.
inline KtVector Lerp(const float* keys, float fraction) {
  return Combine(LoadVector(keys), 1.0f - fraction, LoadVector(keys + 4), fraction);
}

inline KtVector SampleVector(int32_t count, const float* keys, float fraction, const KtVector& none) {
  if (count <= 0 || keys == nullptr) return none;
  if (count == 1) return LoadVector(keys);
  return Lerp(keys, fraction);
}

// The rotation matrix of the pose (the rows of QuaternionToMatrix), its rows
// 0-2 scaled by scale x, y, z and the translation added into row 3; written
// out in one go rather than built and then scaled in place.
inline void Compose(KtMatrix* out, const AnimationPoseEntry& entry) {
  const float x = entry.rotation.x, y = entry.rotation.y, z = entry.rotation.z, w = entry.rotation.w;
  const float sx = entry.scale.x, sy = entry.scale.y, sz = entry.scale.z;
  float(*m)[4] = out->m;
  m[0][0] = (1.0f - 2.0f * y * y - 2.0f * z * z) * sx;
  m[0][1] = (2.0f * x * y + 2.0f * w * z) * sx;
  m[0][2] = (2.0f * x * z - 2.0f * w * y) * sx;
  m[0][3] = 0.0f * sx;
  m[1][0] = (2.0f * x * y - 2.0f * w * z) * sy;
  m[1][1] = (1.0f - 2.0f * x * x - 2.0f * z * z) * sy;
  m[1][2] = (2.0f * y * z + 2.0f * w * x) * sy;
  m[1][3] = 0.0f * sy;
  m[2][0] = (2.0f * x * z + 2.0f * w * y) * sz;
  m[2][1] = (2.0f * y * z - 2.0f * w * x) * sz;
  m[2][2] = (1.0f - 2.0f * x * x - 2.0f * y * y) * sz;
  m[2][3] = 0.0f * sz;
  // 0 + t rather than t: a translation of -0 comes out as +0, as it always has.
  m[3][0] = 0.0f + entry.translation.x;
  m[3][1] = 0.0f + entry.translation.y;
  m[3][2] = 0.0f + entry.translation.z;
  m[3][3] = 1.0f;
}

}  // namespace

void DecodeRotationKey(KtQuaternion* out, uint64_t packed) { *out = DecodeKey(packed); }

void FindKeySegment(float time, const float* times, int32_t count, int32_t* hint, int32_t* segment, float* fraction) {
  float numerator, denominator;
  FindSegmentParts(time, times, count, hint, segment, &numerator, &denominator);
  *fraction = numerator / denominator;
}

float SampleFloatKey(int32_t count, const float* values, float fraction, float default_value) {
  if (count <= 0 || values == nullptr) return default_value;
  if (count == 1) return values[0];
  return values[0] * (1.0f - fraction) + values[1] * fraction;
}

void SampleTranslationKey(KtVector* out, int32_t count, const float* keys, float fraction) {
  *out = SampleVector(count, keys, fraction, kIdentityTranslation);
}

void SampleRotationKey(KtQuaternion* out, int32_t count, const void* keys, float fraction) {
  *out = SampleRotation(count, keys, fraction);
}

void SampleScaleKey(KtVector* out, int32_t count, const float* keys, float fraction) {
  *out = SampleVector(count, keys, fraction, kIdentityScale);
}

void PoseEntryToMatrix(KtMatrix* out, const AnimationPoseEntry* entry) { Compose(out, *entry); }

float ScalarLerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

float QuaternionLengthSquared(const KtQuaternion* q) { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }

float QuaternionLength(const KtQuaternion* q) {
  const float sum = QuaternionLengthSquared(q);
  return sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

void QuaternionNormalize(KtQuaternion* out, const KtQuaternion* q) { *out = Normalized(*q); }

void QuaternionSlerp(KtQuaternion* out, const KtQuaternion* a, const KtQuaternion* b, float x) {
  *out = Slerp(*a, *b, x);
}

// ---------------------------------------------------------------------------
// KtJobAnimation

KtJobAnimation::KtJobAnimation(int32_t max_layers, int32_t value_a, int32_t value_b)
    : KtJob("KtJobAnimation", kKtJobKindImmediate, kKtJobClassHigh, 0),
      max_layers_(max_layers),
      value_a_(value_a),
      value_b_(value_b) {
  if (max_layers > 0) {
    const uint64_t size = static_cast<uint64_t>(max_layers) * sizeof(AnimationLayer);
    layers_ = static_cast<AnimationLayer*>(KtHeapAlloc(kKtHeapKernel, size, 16, kKtHeapBack));
    if (layers_ != nullptr) std::memset(static_cast<void*>(layers_), 0, size);
  }
}

KtJobAnimation::~KtJobAnimation() {
  // A worker may still be sampling into the layer records: wait before freeing
  // them (the base destructor's wait would come too late).
  Wait(1);
  if (layers_ != nullptr) KtHeapFree(layers_);
}

int32_t KtJobAnimation::AddLayer(const AnimationLayer& layer) {
  if (layers_ == nullptr || layer_count_ >= max_layers_) return -1;
  layers_[layer_count_] = layer;
  return layer_count_++;
}

void KtJobAnimation::SetOutputs(int32_t bone_count, int32_t float_count, AnimationPoseEntry* final_pose,
                                KtMatrix* bone_matrices, float* final_floats, uint8_t* bone_written_mask,
                                uint8_t* float_written_mask) {
  bone_count_ = bone_count;
  float_count_ = float_count;
  final_pose_ = final_pose;
  bone_matrices_ = bone_matrices;
  final_floats_ = final_floats;
  bone_written_mask_ = bone_written_mask;
  float_written_mask_ = float_written_mask;
}

void KtJobAnimation::SetPreviousPose(const AnimationPoseEntry* previous_pose, const float* previous_floats,
                                     const uint8_t* float_blend_mask_a, float blend_weight,
                                     const uint8_t* bone_blend_mask, const uint8_t* float_blend_mask_b) {
  previous_pose_ = previous_pose;
  previous_floats_ = previous_floats;
  float_blend_mask_a_ = float_blend_mask_a;
  blend_weight_ = blend_weight;
  bone_blend_mask_ = bone_blend_mask;
  float_blend_mask_b_ = float_blend_mask_b;
}

uint64_t KtJobAnimation::Start(int32_t wait) { return KtJobPush(this, wait, 1); }

void KtJobAnimation::Execute() {
  for (int32_t i = 0; i < layer_count_; ++i) _SampleLayer(&layers_[i]);
  _BlendBones();
  _BlendFloats();
}

void KtJobAnimation::_SampleLayer(AnimationLayer* layer) {
  const float time = layer->time;
  if (layer->bone_tracks != nullptr && layer->pose != nullptr) {
    AnimationRotationCache* cache = layer->rotation_cache;
    int32_t* const translation_hints = layer->translation_hints;
    int32_t* const rotation_hints = layer->rotation_hints;
    int32_t* const scale_hints = layer->scale_hints;
    // One search for three channels of the same key times gives what three
    // would, as long as their cursors agree: each moves the same way.
    const bool all_hints = translation_hints != nullptr && rotation_hints != nullptr && scale_hints != nullptr;
    const bool no_hints = translation_hints == nullptr && rotation_hints == nullptr && scale_hints == nullptr;
    const bool may_share = cache != nullptr && (all_hints || no_hints);
    SlerpBatch slerps;
    for (int32_t i = 0; i < layer->bone_track_count; ++i) {
      const AnimationTrack& track = layer->bone_tracks[i];
      AnimationPoseEntry& entry = layer->pose[i];
      const AnimationTrack::Channel& t = track.channels[AnimationTrack::kTranslation];
      const AnimationTrack::Channel& r = track.channels[AnimationTrack::kRotation];
      const AnimationTrack::Channel& s = track.channels[AnimationTrack::kScale];
      const int32_t t_count = KeyCount(track.key_counts[AnimationTrack::kTranslation]);
      if (may_share && SharesKeyTimes(&cache[i], track) &&
          (no_hints || (rotation_hints[i] == translation_hints[i] && scale_hints[i] == translation_hints[i]))) {
        // Two keys or more in every channel (that is what sharing needs): each
        // channel interpolates between its segment's keys.
        int32_t j, hint = all_hints ? translation_hints[i] : 0;
        float numerator, denominator;
        FindSegmentParts(time, t.times, t_count, all_hints ? &hint : nullptr, &j, &numerator, &denominator);
        const float f = numerator / denominator;
        if (all_hints) translation_hints[i] = rotation_hints[i] = scale_hints[i] = hint;
        entry.translation = t.values ? Lerp(static_cast<const float*>(t.values) + 4 * j, f) : kIdentityTranslation;
        if (r.values != nullptr) {
          const AnimationRotationCache& decoded =
              CachedKeys(&cache[i], static_cast<const uint8_t*>(r.values) + sizeof(uint64_t) * j);
          slerps.Add(&entry.rotation, decoded.first, decoded.next,
                     SlerpSetup{decoded.dot, decoded.sign, decoded.angle, decoded.sine}, f);
        } else {
          entry.rotation = kIdentityRotation;
        }
        entry.scale = s.values ? Lerp(static_cast<const float*>(s.values) + 4 * j, f) : kIdentityScale;
        continue;
      }
      int32_t j;
      float f;
      Segment(time, t.times, t_count, HintOf(layer->translation_hints, i), &j, &f);
      entry.translation = SampleVector(t_count, t.values ? static_cast<const float*>(t.values) + 4 * j : nullptr, f,
                                       kIdentityTranslation);

      const int32_t r_count = KeyCount(track.key_counts[AnimationTrack::kRotation]);
      Segment(time, r.times, r_count, HintOf(layer->rotation_hints, i), &j, &f);
      const void* keys = r.values ? static_cast<const uint8_t*>(r.values) + sizeof(uint64_t) * j : nullptr;
      if (r_count >= 2 && keys != nullptr && cache != nullptr) {
        const AnimationRotationCache& decoded = CachedKeys(&cache[i], keys);
        slerps.Add(&entry.rotation, decoded.first, decoded.next,
                   SlerpSetup{decoded.dot, decoded.sign, decoded.angle, decoded.sine}, f);
      } else {
        entry.rotation = SampleRotation(r_count, keys, f);
      }

      const int32_t s_count = KeyCount(track.key_counts[AnimationTrack::kScale]);
      Segment(time, s.times, s_count, HintOf(layer->scale_hints, i), &j, &f);
      entry.scale =
          SampleVector(s_count, s.values ? static_cast<const float*>(s.values) + 4 * j : nullptr, f, kIdentityScale);
    }
    slerps.Flush();
  }
  if (layer->float_tracks != nullptr && layer->floats != nullptr) {
    for (int32_t i = 0; i < layer->float_track_count; ++i) {
      const AnimationFloatTrack& track = layer->float_tracks[i];
      int32_t j;
      float f;
      Segment(time, track.times, track.key_count, HintOf(layer->float_hints, i), &j, &f);
      layer->floats[i] =
          SampleFloatKey(track.key_count, track.values ? track.values + j : nullptr, f, track.default_value);
    }
  }
}

// Layer by layer over all bones rather than bone by bone over the layers: a
// layer's share of the running weight is worked out once, and the slerps of
// neighbouring bones, independent of each other, overlap. Each bone still
// takes its layers in order, so the result is the same.
void KtJobAnimation::_BlendBones() {
  if (bone_written_mask_ != nullptr && bone_count_ > 0) std::memset(bone_written_mask_, 0, (bone_count_ + 7) / 8);
  if (final_pose_ == nullptr) return;
  if (layer_count_ == 0) {
    for (int32_t b = 0; b < bone_count_; ++b) SetIdentity(&final_pose_[b]);
  } else {
    const AnimationLayer& first = layers_[0];
    const bool first_bound = first.bone_remap != nullptr && first.pose != nullptr;
    for (int32_t b = 0; b < bone_count_; ++b) {
      const int32_t r = first_bound ? RemapBone(first, b) : -1;
      if (r >= 0) {
        final_pose_[b] = first.pose[r];
        SetBit(bone_written_mask_, b);
      } else {
        SetIdentity(&final_pose_[b]);
      }
    }
    float g = first.weight;
    for (int32_t l = 1; l < layer_count_; ++l) {
      const AnimationLayer& layer = layers_[l];
      const bool bound = layer.bone_remap != nullptr && layer.pose != nullptr;
      const float o = g + layer.weight;
      // Two layers without weight would divide 0 by 0: keep what is there.
      const float share = o != 0.0f ? g / o : 1.0f;
      const float other = 1.0f - share;
      SlerpBatch slerps(share);
      for (int32_t b = 0; b < bone_count_; ++b) {
        AnimationPoseEntry& out = final_pose_[b];
        AnimationPoseEntry entry;
        const int32_t r = bound ? RemapBone(layer, b) : -1;
        if (r >= 0) {
          entry = layer.pose[r];
          SetBit(bone_written_mask_, b);
        } else {
          SetIdentity(&entry);
        }
        out.translation = Combine(out.translation, share, entry.translation, other);
        const KtQuaternion accumulated = out.rotation;
        slerps.AddAtSharedFraction(&out.rotation, entry.rotation, accumulated,
                                   PrepareSlerp(entry.rotation, accumulated));
        out.scale = Combine(out.scale, share, entry.scale, other);
      }
      slerps.Flush();
      g = o;
    }
  }
  // The rotation normalised, the cross-fade's snapshot mixed in and the matrix
  // composed in one pass.
  const bool normalise = layer_count_ > 1;
  const float w = blend_weight_;
  const bool fade = w > 0.0f && previous_pose_ != nullptr && bone_blend_mask_ != nullptr;
  for (int32_t b = 0; b < bone_count_; ++b) {
    AnimationPoseEntry& out = final_pose_[b];
    if (normalise) out.rotation = Normalized(out.rotation);
    if (fade && TestBit(bone_blend_mask_, b)) {
      const AnimationPoseEntry& previous = previous_pose_[b];
      out.translation = Combine(previous.translation, w, out.translation, 1.0f - w);
      out.rotation = Slerp(out.rotation, previous.rotation, w);
      out.scale = Combine(previous.scale, w, out.scale, 1.0f - w);
    }
    if (bone_matrices_ != nullptr) Compose(&bone_matrices_[b], out);
  }
}

void KtJobAnimation::_BlendFloats() {
  if (float_written_mask_ != nullptr && float_count_ > 0) std::memset(float_written_mask_, 0, (float_count_ + 7) / 8);
  if (final_floats_ == nullptr) return;
  for (int32_t i = 0; i < float_count_; ++i) {
    if (layer_count_ == 1) {
      const int32_t r = RemapFloat(layers_[0], i);
      final_floats_[i] = r >= 0 ? layers_[0].floats[r] : 0.0f;
      if (r >= 0) SetBit(float_written_mask_, i);
      continue;
    }
    // Summed by weight, not divided by the total: the owner's weights add up.
    float sum = 0.0f;
    bool written = false;
    for (int32_t l = 0; l < layer_count_; ++l) {
      const int32_t r = RemapFloat(layers_[l], i);
      if (r < 0) continue;
      sum += layers_[l].floats[r] * layers_[l].weight;
      written = true;
    }
    final_floats_[i] = sum;
    if (written) SetBit(float_written_mask_, i);
  }
  const float w = blend_weight_;
  if (w > 0.0f && previous_floats_ != nullptr) {
    for (int32_t i = 0; i < float_count_; ++i) {
      if (!TestBit(float_blend_mask_a_, i) || !TestBit(float_blend_mask_b_, i)) continue;
      final_floats_[i] = (1.0f - w) * final_floats_[i] + w * previous_floats_[i];
    }
  }
}
