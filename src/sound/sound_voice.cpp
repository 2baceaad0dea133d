#include "sound/sound_voice.h"

#include <bit>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kernel/vector_clones.h"
#include "sound/sound_source.h"

namespace {
constexpr float kHalfPi = 1.57079632679f;

// A voice's gains as they ramp over a mix, and their change per frame.
struct GainRamp {
  float ll, lr, rl, rr;
  float dll, dlr, drl, drr;
};

// One stretch of the mix loop: frames from `done` on while the position stays
// before `limit`, interpolated between the buffer's frames. kChannels is 1 or
// 2, or 0 for any count (`ch`). kWhole: the step is 1 and the position whole,
// so the position counts on in integers and the fraction stays 0; the
// arithmetic on the samples is the same as in the general form.
template <int32_t kChannels, bool kWhole>
inline void MixStretch(float* mix, int32_t frames, int32_t& done, double& pos, double step, double limit,
                       const float* b, int32_t ch, GainRamp& g) {
  float ll = g.ll, lr = g.lr, rl = g.rl, rr = g.rr;
  const float dll = g.dll, dlr = g.dlr, drl = g.drl, drr = g.drr;
  int32_t whole = static_cast<int32_t>(pos);
  const int32_t last = static_cast<int32_t>(limit);
  for (; done < frames && (kWhole ? whole < last : pos < limit); ++done) {
    const int32_t i = kWhole ? whole : static_cast<int32_t>(pos);
    const float t = kWhole ? 0.0f : static_cast<float>(pos - i);
    if constexpr (kChannels == 1) {
      const float v = b[i] + (b[i + 1] - b[i]) * t;
      mix[done * 2] += v * ll;
      mix[done * 2 + 1] += v * lr;
      ll += dll;
      lr += dlr;
    } else {
      const int32_t channels = kChannels == 0 ? ch : kChannels;
      const float* f0 = b + i * channels;
      const float* f1 = f0 + channels;
      float left = f0[0] + (f1[0] - f0[0]) * t;
      float right = f0[1] + (f1[1] - f0[1]) * t;
      // Channels past the first pair go to both sides at -3 dB.
      for (int32_t c = 2; c < channels; ++c) {
        const float v = (f0[c] + (f1[c] - f0[c]) * t) * 0.70710678f;
        left += v;
        right += v;
      }
      mix[done * 2] += left * ll + right * rl;
      mix[done * 2 + 1] += left * lr + right * rr;
      ll += dll;
      lr += dlr;
      rl += drl;
      rr += drr;
    }
    if constexpr (kWhole) {
      ++whole;
    } else {
      pos += step;
    }
  }
  if constexpr (kWhole) pos = static_cast<double>(whole);
  g.ll = ll;
  g.lr = lr;
  g.rl = rl;
  g.rr = rr;
}

// The mix loops of a block whose positions are stepped already: each frame
// interpolated and added with MixStretch's arithmetic, no value carried from
// one frame to the next, so the compiler vectorises them; on x86-64 they are
// also built for AVX2 (no FMA, so every lane does the same single-precision
// operations: the same bits), chosen at load time. Where AVX2 is there, the
// hand-written loops below take the fractional steps.

KT_AVX2_CLONES void AddMonoBlock(float* __restrict out, int32_t n, const int32_t* __restrict index,
                                      const float* __restrict fraction, const float* __restrict b, float ll,
                                      float lr) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = index[k];
    const float v = b[i] + (b[i + 1] - b[i]) * fraction[k];
    out[k * 2] += v * ll;
    out[k * 2 + 1] += v * lr;
  }
}

KT_AVX2_CLONES void AddStereoBlock(float* __restrict out, int32_t n, const int32_t* __restrict index,
                                        const float* __restrict fraction, const float* __restrict b,
                                        const float* __restrict gains) {
  const float ll = gains[0], lr = gains[1], rl = gains[2], rr = gains[3];
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = index[k] * 2;
    const float t = fraction[k];
    const float left = b[i] + (b[i + 2] - b[i]) * t;
    const float right = b[i + 1] + (b[i + 3] - b[i + 1]) * t;
    out[k * 2] += left * ll + right * rl;
    out[k * 2 + 1] += left * lr + right * rr;
  }
}

// The loops above for a whole step: frame k reads source frames k and k + 1,
// with a fraction of 0 (the same operations: x + (y - x) x 0 is not x for
// every x, -0 for one).
KT_AVX2_CLONES void AddMonoWhole(float* __restrict out, int32_t n, const float* __restrict b, float ll,
                                      float lr) {
  const float t = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    const float v = b[k] + (b[k + 1] - b[k]) * t;
    out[k * 2] += v * ll;
    out[k * 2 + 1] += v * lr;
  }
}

KT_AVX2_CLONES void AddStereoWhole(float* __restrict out, int32_t n, const float* __restrict b,
                                        const float* __restrict gains) {
  const float ll = gains[0], lr = gains[1], rl = gains[2], rr = gains[3];
  const float t = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    const float left = b[k * 2] + (b[k * 2 + 2] - b[k * 2]) * t;
    const float right = b[k * 2 + 1] + (b[k * 2 + 3] - b[k * 2 + 1]) * t;
    out[k * 2] += left * ll + right * rl;
    out[k * 2 + 1] += left * lr + right * rr;
  }
}

// The positions pos, pos + step, ... below `limit`, at most `room` of them,
// each sum rounded as MixStretch's one after the other; pos ends at the first
// not stored. Those sums wait on each other (an addition's latency a frame).
// Within one binade [2^e, 2^(e+1)) every sum rounds to the same grid, so
// there each is the last plus the step rounded to that grid, and the k-th is
// pos + k x that step, exactly: no chain. Used from 32 on, where a voice's
// buffer positions spend seven eighths of their time in binades of 32 frames
// and more; below that, where a sum leaves the binade, and where the step's
// rounding is a tie (it would depend on the last bit), the sums are taken
// one by one.
constexpr double kStepFrom = 32.0;

int32_t StepPositions(double* __restrict position, int32_t room, double& pos, double step, double limit) {
  int32_t n = 0;
  while (n < room && pos < limit) {
    if (pos < kStepFrom) {
      // Low positions one by one, up to where the binades are long.
      const double stop = limit < kStepFrom ? limit : kStepFrom;
      for (; n < room && pos < stop; ++n) {
        position[n] = pos;
        pos += step;
      }
      continue;
    }
    const double next = pos + step;
    const uint64_t exponent = std::bit_cast<uint64_t>(pos) & 0x7FF0000000000000u;
    const double top = std::bit_cast<double>(exponent + (uint64_t(1) << 52));  // the binade's end
    if (next < top) {
      const double grid_step = next - pos;  // exact: both on the grid
      const double half_unit = std::bit_cast<double>(exponent - (uint64_t(53) << 52));
      const double off = step - grid_step;  // exact, at most half a grid unit
      if (off != half_unit && off != -half_unit) {
        const double bound = limit < top ? limit : top;
        // How many fall below the bound: estimated, then checked exactly.
        int32_t m = static_cast<int32_t>((bound - pos) / grid_step);
        if (m > room - n) m = room - n;
        while (m > 1 && pos + static_cast<double>(m - 1) * grid_step >= bound) --m;
        while (m < room - n && pos + static_cast<double>(m) * grid_step < bound) ++m;
        if (m < 1) m = 1;
        for (int32_t k = 0; k < m; ++k) position[n + k] = pos + static_cast<double>(k) * grid_step;
        n += m;
        pos = position[n - 1] + step;
        continue;
      }
    }
    position[n++] = pos;
    pos = next;
  }
  return n;
}

#if KT_VECTOR_CLONES
// The two loops above by hand for AVX2, four frames a step. The compiler
// builds them from single loads and inserts (a gather is no faster here):
// loaded instead as each frame's two source frames side by side (one 128-bit
// load in stereo, one 64-bit load in mono), with its left and right output
// kept side by side as the mix holds them. Every lane does the loops'
// operations in their order, without FMA: the same bits.

// [t0 t0 t1 t1 | t2 t2 t3 t3] from four fractions.
__attribute__((target("avx2"))) inline __m256 PairFractions(const float* fraction) {
  const __m128 t = _mm_loadu_ps(fraction);
  return _mm256_set_m128(_mm_unpackhi_ps(t, t), _mm_unpacklo_ps(t, t));
}

__attribute__((target("avx2"))) void AddMonoPairs(float* __restrict out, int32_t n, const int32_t* __restrict index,
                                                  const float* __restrict fraction, const float* __restrict b,
                                                  float ll, float lr) {
  const __m256 g = _mm256_setr_ps(ll, lr, ll, lr, ll, lr, ll, lr);
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    // (b[i], b[i + 1]) of four frames, 64-bit loads (of a type that may alias the floats).
    const auto pair = [b](int32_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)); };
    const __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(index[k]), pair(index[k + 1])));
    const __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(index[k + 2]), pair(index[k + 3])));
    const __m256 p = _mm256_set_m128(p23, p01);
    const __m256 a = _mm256_moveldup_ps(p);
    const __m256 v = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(_mm256_movehdup_ps(p), a), PairFractions(fraction + k)));
    _mm256_storeu_ps(out + k * 2, _mm256_add_ps(_mm256_loadu_ps(out + k * 2), _mm256_mul_ps(v, g)));
  }
  AddMonoBlock(out + k * 2, n - k, index + k, fraction + k, b, ll, lr);
}

__attribute__((target("avx2"))) void AddStereoPairs(float* __restrict out, int32_t n,
                                                    const int32_t* __restrict index,
                                                    const float* __restrict fraction, const float* __restrict b,
                                                    const float* __restrict gains) {
  const float ll = gains[0], lr = gains[1], rl = gains[2], rr = gains[3];
  const __m256 from_left = _mm256_setr_ps(ll, lr, ll, lr, ll, lr, ll, lr);
  const __m256 from_right = _mm256_setr_ps(rl, rr, rl, rr, rl, rr, rl, rr);
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    // Each frame's (left, right) and the next frame's: [L0 R0 L1 R1].
    const __m256 ac = _mm256_set_m128(_mm_loadu_ps(b + index[k + 2] * 2), _mm_loadu_ps(b + index[k] * 2));
    const __m256 bd = _mm256_set_m128(_mm_loadu_ps(b + index[k + 3] * 2), _mm_loadu_ps(b + index[k + 1] * 2));
    const __m256 f0 = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ac), _mm256_castps_pd(bd)));
    const __m256 f1 = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ac), _mm256_castps_pd(bd)));
    const __m256 v = _mm256_add_ps(f0, _mm256_mul_ps(_mm256_sub_ps(f1, f0), PairFractions(fraction + k)));
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(_mm256_moveldup_ps(v), from_left),
                                     _mm256_mul_ps(_mm256_movehdup_ps(v), from_right));
    _mm256_storeu_ps(out + k * 2, _mm256_add_ps(_mm256_loadu_ps(out + k * 2), sum));
  }
  AddStereoBlock(out + k * 2, n - k, index + k, fraction + k, b, gains);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// MixStretch for gains that stay the same over the mix (the usual case: no
// volume or pan change since the last mix), mono or stereo. The positions
// are stepped first, frame by frame as MixStretch steps them, a block at a
// time; then the block's frames are added by the loops above (at a whole
// step the fraction is 0, as in MixStretch's whole form).
template <int32_t kChannels, bool kWhole>
inline void MixStretchSteady(float* mix, int32_t frames, int32_t& done, double& pos, double step, double limit,
                             const float* b, const GainRamp& g) {
  static_assert(kChannels == 1 || kChannels == 2);
  constexpr int32_t kBlock = 64;
  const float gains[4] = {g.ll, g.lr, g.rl, g.rr};
  int32_t whole = static_cast<int32_t>(pos);
  const int32_t last = static_cast<int32_t>(limit);
  alignas(32) int32_t index[kBlock];
  alignas(32) float fraction[kBlock];
  alignas(32) double position[kBlock];
  while (done < frames) {
    int32_t n = 0;
    const int32_t room = frames - done < kBlock ? frames - done : kBlock;
    if constexpr (kWhole) {
      n = last - whole < room ? last - whole : room;
      if (n <= 0) break;
      // Frames one after the other: read in place, no gathers.
      if constexpr (kChannels == 1) {
        AddMonoWhole(mix + done * 2, n, b + whole, gains[0], gains[1]);
      } else {
        AddStereoWhole(mix + done * 2, n, b + whole * 2, gains);
      }
      whole += n;
      done += n;
      continue;
    } else {
      // The sums (the only carried value), then their whole and fractional
      // parts in a loop of their own.
      n = StepPositions(position, room, pos, step, limit);
      if (n == 0) break;
      for (int32_t k = 0; k < n; ++k) {
        const int32_t i = static_cast<int32_t>(position[k]);
        index[k] = i;
        fraction[k] = static_cast<float>(position[k] - i);
      }
    }
#if KT_VECTOR_CLONES
    if (kHasAvx2) {
      if constexpr (kChannels == 1) {
        AddMonoPairs(mix + done * 2, n, index, fraction, b, gains[0], gains[1]);
      } else {
        AddStereoPairs(mix + done * 2, n, index, fraction, b, gains);
      }
      done += n;
      continue;
    }
#endif
    if constexpr (kChannels == 1) {
      AddMonoBlock(mix + done * 2, n, index, fraction, b, gains[0], gains[1]);
    } else {
      AddStereoBlock(mix + done * 2, n, index, fraction, b, gains);
    }
    done += n;
  }
  if constexpr (kWhole) pos = static_cast<double>(whole);
}

// Whether a ramp keeps every gain as it is frame after frame: no change, and
// no gain of -0 (which the ramp's first addition would turn into +0).
bool IsSteady(const GainRamp& g) {
  const float gains[4] = {g.ll, g.lr, g.rl, g.rr};
  const float deltas[4] = {g.dll, g.dlr, g.drl, g.drr};
  for (int32_t k = 0; k < 4; ++k) {
    if (deltas[k] != 0.0f || (gains[k] == 0.0f && std::signbit(gains[k]))) return false;
  }
  return true;
}

template <bool kWhole>
inline void MixStretchOf(int32_t ch, float* mix, int32_t frames, int32_t& done, double& pos, double step,
                         double limit, const float* b, GainRamp& g) {
  if (ch <= 2 && IsSteady(g)) {
    if (ch == 1) {
      MixStretchSteady<1, kWhole>(mix, frames, done, pos, step, limit, b, g);
    } else {
      MixStretchSteady<2, kWhole>(mix, frames, done, pos, step, limit, b, g);
    }
  } else if (ch == 1) {
    MixStretch<1, kWhole>(mix, frames, done, pos, step, limit, b, ch, g);
  } else if (ch == 2) {
    MixStretch<2, kWhole>(mix, frames, done, pos, step, limit, b, ch, g);
  } else {
    MixStretch<0, kWhole>(mix, frames, done, pos, step, limit, b, ch, g);
  }
}
}  // namespace

SoundVoiceGains SoundPanGains(int32_t channels, float degrees, float volume) {
  if (!(degrees >= -90.0f)) degrees = -90.0f;  // NaN too
  if (degrees > 90.0f) degrees = 90.0f;
  SoundVoiceGains g;
  if (channels <= 1) {
    const float p = (degrees + 90.0f) / 180.0f * kHalfPi;
    g.ll = std::cos(p) * volume;
    g.lr = std::sin(p) * volume;
    return g;
  }
  // Stereo: panning right moves the left channel over; panning left the right one.
  if (degrees >= 0.0f) {
    const float p = degrees / 90.0f * kHalfPi;
    g.ll = std::cos(p) * volume;
    g.lr = std::sin(p) * volume;
    g.rl = 0.0f;
    g.rr = volume;
  } else {
    const float p = -degrees / 90.0f * kHalfPi;
    g.ll = volume;
    g.lr = 0.0f;
    g.rl = std::sin(p) * volume;
    g.rr = std::cos(p) * volume;
  }
  return g;
}

double SoundPitchRatio(float cents) {
  if (!(cents >= -4800.0f)) cents = -4800.0f;
  if (cents > 4800.0f) cents = 4800.0f;
  return std::exp2(static_cast<double>(cents) / 1200.0);
}

SoundVoice::~SoundVoice() { delete source_; }

bool SoundVoice::Start(SoundSource* source) {
  delete source_;
  source_ = source;
  ended_ = true;
  if (source == nullptr) return false;
  const int32_t channels = source->GetChannels();
  const int32_t rate = source->GetSamplingRate();
  if (channels < 1 || channels > kMaxChannels || rate <= 0 || rate > 0x7FFFFF) return false;
  channels_ = channels;
  rate_ = rate;
  index_ = 0;
  frac_ = 0.0;
  count_ = 0;
  end_ = -1;
  consumed_ = 0;
  played_ = 0;
  starved_frames_ = 0;
  have_last_ = false;
  SetPitchRatio(1.0);
  // A streamed source still waiting for its first bytes is not read now (that
  // would wait for the disk); the first mix asks it.
  ended_ = false;
  if (source->IsReady()) {
    _Refill();
    ended_ = end_ == 0;
  }
  return true;
}

void SoundVoice::SetPitchRatio(double ratio) {
  if (!(ratio > 0.0)) ratio = 1.0;
  step_ = static_cast<double>(rate_) / kMixRate * ratio;
  // Bounded so one output frame never skips more than a buffer's worth of input.
  if (step_ > 64.0) step_ = 64.0;
  if (step_ < 1.0 / 64.0) step_ = 1.0 / 64.0;
}

void SoundVoice::PollSource() {
  if (source_ != nullptr) source_->Poll();
}

bool SoundVoice::IsFailed() const { return source_ != nullptr && source_->IsFailed(); }

void SoundVoice::_Refill() {
  if (index_ >= count_ && end_ < 0) {
    // A large step went past the buffer: the frames in between are skipped.
    int64_t skip = index_ - count_;
    consumed_ += count_;
    count_ = 0;
    index_ = 0;
    while (skip > 0) {
      const int32_t wanted = static_cast<int32_t>(skip < kBufferFrames ? skip : kBufferFrames);
      int32_t got = source_->Read(buffer_, wanted);
      if (got < 0) got = 0;
      if (got > wanted) got = wanted;
      consumed_ += got;
      skip -= got;
      if (got < wanted && source_->IsStarved()) {
        index_ = static_cast<int32_t>(skip);  // the rest is skipped when the bytes come
        return;
      }
      if (got < wanted) {
        for (int32_t c = 0; c < channels_; ++c) buffer_[c] = 0.0f;
        end_ = 0;
        count_ = 1;
        return;
      }
    }
  }
  if (index_ > 0) {
    const int32_t keep = count_ - index_;
    for (int32_t i = 0; i < keep * channels_; ++i) buffer_[i] = buffer_[index_ * channels_ + i];
    consumed_ += index_;
    count_ = keep;
    if (end_ >= 0) end_ -= index_;
    index_ = 0;
  }
  if (end_ >= 0 || count_ >= kBufferFrames) return;
  const int32_t wanted = kBufferFrames - count_;
  int32_t got = source_->Read(buffer_ + count_ * channels_, wanted);
  if (got < 0) got = 0;
  if (got > wanted) got = wanted;
  count_ += got;
  if (got < wanted && !source_->IsStarved()) {
    // The source is done: one silent frame to interpolate the last one towards.
    for (int32_t c = 0; c < channels_; ++c) buffer_[count_ * channels_ + c] = 0.0f;
    end_ = count_;
    ++count_;
  }
}

int32_t SoundVoice::Mix(float* mix, int32_t frames, const SoundVoiceGains& gains) {
  if (ended_ || frames <= 0) return 0;
  const SoundVoiceGains from = have_last_ ? last_ : gains;
  last_ = gains;
  have_last_ = true;
  const float inv = 1.0f / static_cast<float>(frames);
  GainRamp g;
  g.dll = (gains.ll - from.ll) * inv;
  g.dlr = (gains.lr - from.lr) * inv;
  g.drl = (gains.rl - from.rl) * inv;
  g.drr = (gains.rr - from.rr) * inv;
  g.ll = from.ll;
  g.lr = from.lr;
  g.rl = from.rl;
  g.rr = from.rr;
  const int32_t ch = channels_;
  const double step = step_;
  int32_t done = 0;
  while (done < frames) {
    // Interpolating needs the frame after the current one in the buffer.
    if (index_ + 1 >= count_) {
      if (end_ >= 0 && index_ >= end_) {
        ended_ = true;
        break;
      }
      _Refill();
      if (index_ + 1 >= count_) {
        if (end_ < 0 && source_->IsStarved()) {
          // Silence until the bytes come; the voice stays where it is.
          starved_frames_ += frames - done;
          break;
        }
        ended_ = true;
        break;
      }
    }
    double pos = index_ + frac_;
    const double limit = static_cast<double>(count_ - 1);
    // A source at the mix rate without pitch steps whole frames.
    if (step == 1.0 && frac_ == 0.0) {
      MixStretchOf<true>(ch, mix, frames, done, pos, step, limit, buffer_, g);
    } else {
      MixStretchOf<false>(ch, mix, frames, done, pos, step, limit, buffer_, g);
    }
    index_ = static_cast<int32_t>(pos);
    frac_ = pos - index_;
    if (end_ >= 0 && index_ >= end_) {
      index_ = end_;
      ended_ = true;
    }
    played_ = consumed_ + index_;
    if (ended_) break;
  }
  return done;
}
