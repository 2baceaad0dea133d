#include "writers/hca_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "formats/hca_header.h"
#include "formats/hca_tables.h"
#include "kernel/try_resize.h"

namespace {

constexpr int32_t kBands = kHcaMaxBands;  // every band coded (no HFR)
constexpr int32_t kMaxEncoderChannels = 8;
// The decoder's first subframe has no overlap from a previous one, so its output
// cannot be rebuilt exactly: the source starts one subframe into the stream.
constexpr int32_t kBaseStartDrop = kHcaSamplesPerSubframe;
// Bytes per channel and block for qualities 1 to 5.
constexpr int32_t kQualityBytes[5] = {128, 192, 256, 384, 512};
// Level and fraction as one index, coarser as it grows: level = t / 128 and
// fraction = 127 - t % 128 (bands below the fraction get one step finer).
constexpr int32_t kAllocationSteps = 512 * 128;
// Bands whose resolution index x reaches this are left out (see Allocate): 57
// is where the coarsest resolution starts, and about 6 dB below it a band costs
// more than it gives back.
constexpr int32_t kDropX = 63;

bool Fail(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
  return false;
}

class BitWriter {
 public:
  BitWriter(uint8_t* data, int32_t bits) : data_(data), limit_(bits) {}
  void Put(uint32_t value, int32_t count) {
    for (int32_t i = count - 1; i >= 0; --i) {
      if (position_ >= limit_) return;
      if ((value >> i) & 1) data_[position_ >> 3] |= uint8_t(0x80 >> (position_ & 7));
      ++position_;
    }
  }

 private:
  uint8_t* data_;
  int32_t limit_;
  int32_t position_ = 0;
};

// Spectra of one block for one channel: 8 subframes of 128 values.
struct ChannelBlock {
  HcaChannelType role = HcaChannelType::kDiscrete;
  int32_t coded_bands = kBands;  // base bands only for the second channel of a stereo pair
  uint8_t intensity[kHcaSubframesPerBlock] = {};  // second channel of a pair: the balance per subframe
  float spectrum[kHcaSubframesPerBlock][kBands];
  int32_t scale[kBands];         // chosen from the signal's peak per band
  int32_t coded_scale[kBands];   // what is written: 0 for bands left out
  int32_t resolution[kBands];
  int16_t quant[kHcaSubframesPerBlock][kBands];
};

// Smallest scale factor whose gain covers `peak` (the quantisers reach up to
// about the gain); 0 only for silence.
int32_t ScaleFor(float peak) {
  if (!(peak > 0.0f)) return 0;
  for (int32_t i = 1; i < 64; ++i) {
    if (kHcaScaleGain[i] >= peak) return i;
  }
  return 63;
}

// Bits of the scale factors of one channel with the cheapest width.
int32_t ScaleBits(const int32_t* scale, int32_t bands, int32_t* best_width) {
  bool all_zero = true;
  for (int32_t j = 0; j < bands; ++j) all_zero = all_zero && scale[j] == 0;
  if (all_zero || bands == 0) {
    *best_width = 0;
    return 3;
  }
  int32_t best = 3 + 6 * bands;
  *best_width = 6;
  for (int32_t w = 1; w <= 5; ++w) {
    const int32_t escape = (1 << w) - 1;
    const int32_t offset = escape >> 1;
    int32_t bits = 3 + 6;
    for (int32_t j = 1; j < bands; ++j) {
      const int32_t v = scale[j] - scale[j - 1] + offset;
      bits += (v >= 0 && v < escape) ? w : w + 6;
    }
    if (bits < best) {
      best = bits;
      *best_width = w;
    }
  }
  return best;
}

void WriteScales(BitWriter* writer, const int32_t* scale, int32_t bands, int32_t width) {
  writer->Put(uint32_t(width), 3);
  if (width == 0) return;
  writer->Put(uint32_t(scale[0]), 6);
  const int32_t escape = (1 << width) - 1;
  const int32_t offset = escape >> 1;
  for (int32_t j = 1; j < bands; ++j) {
    if (width >= 6) {
      writer->Put(uint32_t(scale[j]), 6);
      continue;
    }
    const int32_t v = scale[j] - scale[j - 1] + offset;
    if (v >= 0 && v < escape) {
      writer->Put(uint32_t(v), width);
    } else {
      writer->Put(uint32_t(escape), width);
      writer->Put(uint32_t(scale[j]), 6);
    }
  }
}

int32_t Quantize(float value, float step, int32_t max_quant) {
  const float q = std::nearbyint(value / step);
  if (q > float(max_quant)) return max_quant;
  if (q < float(-max_quant)) return -max_quant;
  return int32_t(q);
}

// Resolutions and codes of one channel at allocation step t with the top bands
// from `cutoff` on left out; returns the channel's bits (scale factors included).
int32_t Allocate(ChannelBlock* c, int32_t t, int32_t cutoff) {
  const int32_t level = t / 128;
  const int32_t fraction = 127 - t % 128;
  int32_t code_bits = 0;
  for (int32_t j = 0; j < kBands; ++j) {
    int32_t scale = j < cutoff && j < c->coded_bands ? c->scale[j] : 0;
    // A band this far below the level would sit under the noise of the others:
    // its coarsest code would cost bits and add as much noise as it removes.
    if (scale != 0 && ((level * 256 - fraction + j) >> 8) - ((5 * scale) >> 1) + 1 >= kDropX) scale = 0;
    const int32_t r = HcaResolution(level, fraction, scale, j);
    c->resolution[j] = r;
    c->coded_scale[j] = scale;
    if (r == 0) {
      for (int32_t s = 0; s < kHcaSubframesPerBlock; ++s) c->quant[s][j] = 0;
      continue;
    }
    const float step = kHcaScaleGain[scale] * kHcaResolutionStep[r];
    const int32_t max_quant = kHcaMaxQuant[r];
    int32_t band_bits = 0;
    float coded_error = 0.0f;
    float band_energy = 0.0f;
    for (int32_t s = 0; s < kHcaSubframesPerBlock; ++s) {
      const float value = c->spectrum[s][j];
      const int32_t q = Quantize(value, step, max_quant);
      c->quant[s][j] = int16_t(q);
      const float error = value - float(q) * step;
      coded_error += error * error;
      band_energy += value * value;
      int32_t bits = 0;
      HcaEncodeCode(r, q, &bits);
      band_bits += bits;
    }
    if (coded_error >= band_energy) {
      // Coding the band does not bring it closer than silence (all codes 0, say):
      // a zero scale factor does as well for free.
      c->coded_scale[j] = 0;
      c->resolution[j] = 0;
      continue;
    }
    code_bits += band_bits;
  }
  int32_t width = 0;
  const int32_t intensity_bits = c->role == HcaChannelType::kStereoSecondary ? 32 : 0;
  return code_bits + ScaleBits(c->coded_scale, c->coded_bands, &width) + intensity_bits;
}

// Intensity stereo over bands [base, 128) of a pair: the first channel carries
// the downmix M = (L + R) / 2, which the decoder splits as c M and (2 - c) M with
// c = (14 - n) / 7. Per subframe, n is the least-squares balance, rounded.
void JoinStereo(ChannelBlock* left, ChannelBlock* right, int32_t base) {
  for (int32_t s = 0; s < kHcaSubframesPerBlock; ++s) {
    float* l = left->spectrum[s];
    const float* r = right->spectrum[s];
    double ml = 0.0, mr = 0.0, mm = 0.0;
    for (int32_t j = base; j < kBands; ++j) {
      const float m = 0.5f * (l[j] + r[j]);
      ml += double(m) * l[j];
      mr += double(m) * r[j];
      mm += double(m) * m;
      l[j] = m;
    }
    // Minimises |L - cM|^2 + |R - (2 - c)M|^2.
    const double c = mm > 0.0 ? 1.0 + (ml - mr) / (2.0 * mm) : 1.0;
    const double n = std::nearbyint(14.0 - 7.0 * std::clamp(c, 0.0, 2.0));
    right->intensity[s] = uint8_t(std::clamp(n, 0.0, 14.0));
  }
}

class BlockEncoder {
 public:
  BlockEncoder(int32_t channels, int32_t block_size, const HcaChannelType* roles, int32_t base_bands)
      : channels_(channels), block_size_(block_size), base_bands_(base_bands) {
    for (int32_t c = 0; c < channels; ++c) {
      blocks_[c].role = roles[c];
      blocks_[c].coded_bands = roles[c] == HcaChannelType::kStereoSecondary ? base_bands : kBands;
    }
  }

  ChannelBlock* channel(int32_t c) { return &blocks_[c]; }

  // Picks the finest allocation that fits, then writes the block.
  void Encode(uint8_t* out) {
    const int32_t budget = (block_size_ - 4) * 8;
    for (int32_t c = 0; c + 1 < channels_; ++c) {
      if (blocks_[c].role == HcaChannelType::kStereoPrimary && blocks_[c + 1].role == HcaChannelType::kStereoSecondary)
        JoinStereo(&blocks_[c], &blocks_[c + 1], base_bands_);
    }
    for (int32_t c = 0; c < channels_; ++c) {
      float peak[kBands] = {};
      for (int32_t s = 0; s < kHcaSubframesPerBlock; ++s)
        for (int32_t j = 0; j < kBands; ++j) peak[j] = std::max(peak[j], std::fabs(blocks_[c].spectrum[s][j]));
      for (int32_t j = 0; j < kBands; ++j) blocks_[c].scale[j] = ScaleFor(peak[j]);
    }
    int32_t cutoff = kBands;
    if (Bits(kAllocationSteps - 1, cutoff) > budget) {
      // Even the coarsest resolutions overflow: leave out the top bands.
      int32_t low = 0, high = kBands - 1;  // low always fits (no bands: headers only)
      while (low < high) {
        const int32_t middle = (low + high + 1) / 2;
        if (Bits(kAllocationSteps - 1, middle) <= budget) {
          low = middle;
        } else {
          high = middle - 1;
        }
      }
      cutoff = low;
    }
    // Bits shrink (nearly) monotonically as t grows; search the smallest t that
    // fits, then step up past any local bump.
    int32_t low = 0, high = kAllocationSteps - 1;
    while (low < high) {
      const int32_t middle = (low + high) / 2;
      if (Bits(middle, cutoff) <= budget) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    int32_t t = low;
    while (Bits(t, cutoff) > budget && t < kAllocationSteps - 1) ++t;
    Write(t, out);
  }

 private:
  int32_t Bits(int32_t t, int32_t cutoff) {
    int32_t bits = 16;
    for (int32_t c = 0; c < channels_; ++c) bits += Allocate(&blocks_[c], t, cutoff);
    return bits;
  }

  void Write(int32_t t, uint8_t* out) {
    std::memset(out, 0, size_t(block_size_));
    out[0] = 0xFF;
    out[1] = 0xFF;
    BitWriter writer(out + 2, (block_size_ - 4) * 8);
    writer.Put(uint32_t(t / 128), 9);
    writer.Put(uint32_t(127 - t % 128), 7);
    for (int32_t c = 0; c < channels_; ++c) {
      const ChannelBlock& b = blocks_[c];
      int32_t width = 0;
      ScaleBits(b.coded_scale, b.coded_bands, &width);
      WriteScales(&writer, b.coded_scale, b.coded_bands, width);
      if (b.role == HcaChannelType::kStereoSecondary) {
        for (uint8_t n : b.intensity) writer.Put(n, 4);
      }
    }
    for (int32_t s = 0; s < kHcaSubframesPerBlock; ++s) {
      for (int32_t c = 0; c < channels_; ++c) {
        const ChannelBlock& b = blocks_[c];
        for (int32_t j = 0; j < kBands; ++j) {
          const int32_t r = b.resolution[j];
          if (r == 0) continue;
          int32_t bits = 0;
          const uint32_t code = HcaEncodeCode(r, b.quant[s][j], &bits);
          writer.Put(code, bits);
        }
      }
    }
    const uint16_t crc = HcaCrc16(out, size_t(block_size_ - 2));
    out[block_size_ - 2] = uint8_t(crc >> 8);
    out[block_size_ - 1] = uint8_t(crc);
  }

  int32_t channels_;
  int32_t block_size_;
  int32_t base_bands_;
  ChannelBlock blocks_[kMaxEncoderChannels];
};

// The analysis that the decoder's synthesis inverts: the adjoint of its
// overlap-add over 256 stream samples (two subframes), which places
//   w[m] y[64 + m] at m,  -w[64 + m] y[127 - m] at 64 + m,
//   -w[127 - m] y[63 - m] at 128 + m,  -w[63 - m] y[m] at 192 + m,
// then the DCT-IV (its own inverse). The window is power-complementary, so the
// aliasing of neighbouring subframes cancels.
void Analyze(const float* segment, float* spectrum) {
  float folded[kBands];
  for (int32_t m = 0; m < 64; ++m) {
    folded[64 + m] = kHcaWindow[m] * segment[m];
    folded[63 - m] = -kHcaWindow[127 - m] * segment[128 + m];
  }
  for (int32_t m = 0; m < 64; ++m) {
    folded[127 - m] -= kHcaWindow[64 + m] * segment[64 + m];
    folded[m] -= kHcaWindow[63 - m] * segment[192 + m];
  }
  HcaDct4(folded, spectrum);
}

}  // namespace

int32_t HcaMinimumBlockSize(int32_t channels, bool intensity_stereo) {
  if (channels < 1) return 0;
  // Sync, CRC, the level and fraction, a zero scale-factor width per channel,
  // and the balances of the second channel of each stereo pair (at most half).
  const int32_t balances = intensity_stereo ? 32 * (channels / 2) : 0;
  return std::max(kHcaMinBlockSize, 4 + (16 + 3 * channels + balances + 7) / 8);
}

int32_t HcaBlockSizeForQuality(int32_t quality, int32_t channels) {
  if (quality < kHcaQualityLowest || quality > kHcaQualityHighest || channels < 1) return 0;
  return std::min(kHcaMaxBlockSize, 4 + kQualityBytes[quality - 1] * channels);
}

namespace {

float SampleValue(float value) {
  if (!(value == value)) return 0.0f;  // NaN
  return std::clamp(value, -1.0f, 1.0f);
}
float SampleValue(int16_t value) { return float(value) * (1.0f / 32768.0f); }

}  // namespace

// Block b covers source frames [b * 1024 - start drop, + 1024) and looks one
// subframe further (its last subframe's window reaches into the next block).
// The window keeps the frames from the next block's first on, planar.
struct HcaStreamEncoder::State {
  int64_t frames = 0;
  int32_t channels = 0;
  int64_t start_drop = 0;
  int64_t blocks = 0;
  int32_t block_size = 0;
  int64_t next_block = 0;
  int64_t received = 0;      // frames written so far
  int64_t window_first = 0;  // source frame of window[c][0]
  std::vector<float> window[kMaxEncoderChannels];
  BlockEncoder* encoder = nullptr;

  ~State() { delete encoder; }

  int64_t BlockFirst(int64_t b) const { return b * kHcaSamplesPerBlock - start_drop; }
  // Frames that must be in before block b can be coded.
  int64_t Needed(int64_t b) const {
    return std::min(frames, BlockFirst(b) + kHcaSamplesPerBlock + kHcaSamplesPerSubframe);
  }

  // Codes every block whose frames are in; appends them to *out.
  bool Drain(std::vector<uint8_t>* out) {
    float segment[2 * kHcaSamplesPerSubframe];
    while (next_block < blocks && received >= Needed(next_block)) {
      const int64_t b = next_block;
      for (int32_t c = 0; c < channels; ++c) {
        ChannelBlock* block = encoder->channel(c);
        const float* source = window[c].data();
        for (int32_t sub = 0; sub < kHcaSubframesPerBlock; ++sub) {
          // The subframe's spectrum shapes its own output and the next subframe's.
          const int64_t first = BlockFirst(b) + int64_t(sub) * kHcaSamplesPerSubframe;
          for (int32_t i = 0; i < 2 * kHcaSamplesPerSubframe; ++i) {
            const int64_t n = first + i;
            segment[i] = n >= 0 && n < frames ? source[n - window_first] : 0.0f;
          }
          Analyze(segment, block->spectrum[sub]);
        }
      }
      const size_t at = out->size();
      if (!KtTryResize(out, at + size_t(block_size))) return false;
      encoder->Encode(out->data() + at);
      ++next_block;
    }
    // Frames before the next block's first are done with.
    const int64_t keep_from = std::min(std::max<int64_t>(BlockFirst(next_block), window_first), received);
    if (keep_from > window_first) {
      const size_t drop = size_t(keep_from - window_first);
      for (int32_t c = 0; c < channels; ++c) window[c].erase(window[c].begin(), window[c].begin() + ptrdiff_t(drop));
      window_first = keep_from;
    }
    return true;
  }

  template <typename Sample>
  bool Take(const Sample* samples, int64_t count, std::vector<uint8_t>* out, std::string* error) {
    if (count < 0 || (count > 0 && samples == nullptr)) return Fail(error, "no samples");
    if (count > frames - received) return Fail(error, "more samples than the stream's length");
    const size_t held = window[0].size();
    for (int32_t c = 0; c < channels; ++c) {
      if (!KtTryResize(&window[c], held + size_t(count))) return Fail(error, "out of memory");
      float* to = window[c].data() + held;
      for (int64_t i = 0; i < count; ++i) to[i] = SampleValue(samples[i * channels + c]);
    }
    received += count;
    if (!Drain(out)) return Fail(error, "out of memory");
    return true;
  }
};

HcaStreamEncoder::HcaStreamEncoder() = default;
HcaStreamEncoder::~HcaStreamEncoder() { delete state_; }

bool HcaStreamEncoder::Start(int64_t frames, int32_t channels, int32_t sample_rate, const HcaEncoderOptions& options,
                             std::vector<uint8_t>* header_bytes, std::string* error) {
  delete state_;
  state_ = nullptr;
  header_bytes->clear();
  if (channels < 1 || channels > kMaxEncoderChannels) return Fail(error, "channels must be 1 to 8");
  if (sample_rate < 1 || sample_rate > 0x7FFFFF) return Fail(error, "sample rate must be 1 to 8388607 Hz");
  if (frames < 0) return Fail(error, "no samples");
  // The block count is a signed 32-bit field.
  if (frames > int64_t(0x7FFFFFFF) * kHcaSamplesPerBlock - 2 * kHcaSamplesPerSubframe)
    return Fail(error, "too long for one stream");
  int32_t block_size = options.block_size;
  if (block_size == 0) {
    block_size = HcaBlockSizeForQuality(options.quality, channels);
    if (block_size == 0) return Fail(error, "quality must be 1 to 5");
  } else if (block_size < HcaMinimumBlockSize(channels, options.stereo_bands > 0) || block_size > kHcaMaxBlockSize) {
    return Fail(error, "block size too small for the channels, or above 65535");
  }
  if (options.stereo_bands < 0 || options.stereo_bands >= kBands || (options.stereo_bands > 0 && channels < 2))
    return Fail(error, "intensity stereo needs 2 or more channels and 1 to 127 bands");
  const bool looping = options.loop_end > 0;
  if (looping && (options.loop_start < 0 || options.loop_start >= options.loop_end || options.loop_end > frames))
    return Fail(error, "the loop must satisfy 0 <= start < end <= sample count");

  // A loop restart decodes its first block with the overlap of the loop's end;
  // a skip of at least one subframe into that block hides it, so the start drop
  // grows (up to one more subframe) until the loop start lies that far in.
  int64_t start_drop = kBaseStartDrop;
  if (looping) {
    const int64_t in_block = (options.loop_start + start_drop) % kHcaSamplesPerBlock;
    if (in_block < kHcaSamplesPerSubframe) start_drop += kHcaSamplesPerSubframe - in_block;
  }
  const int64_t total = start_drop + frames;
  const int64_t blocks = std::max<int64_t>(1, (total + kHcaSamplesPerBlock - 1) / kHcaSamplesPerBlock);

  HcaHeader header;
  header.sample_rate = sample_rate;
  header.block_count = int32_t(blocks);
  header.start_drop = int32_t(start_drop);
  header.end_drop = int32_t(blocks * kHcaSamplesPerBlock - total);
  header.block_size = block_size;
  header.channels = channels;
  header.total_bands = kBands;
  header.base_bands = kBands - options.stereo_bands;
  header.stereo_bands = options.stereo_bands;
  if (looping) {
    const int64_t start = options.loop_start + start_drop;
    const int64_t end = options.loop_end + start_drop;
    header.loop_start_block = int32_t(start / kHcaSamplesPerBlock);
    header.loop_start_skip = int32_t(start % kHcaSamplesPerBlock);
    header.loop_end_block = int32_t((end - 1) / kHcaSamplesPerBlock);
    header.loop_end_drop = int32_t((int64_t(header.loop_end_block) + 1) * kHcaSamplesPerBlock - end);
    header.has_loop = true;
  }
  if (!options.comment.empty()) {
    if (options.comment.size() > 0xF000 || options.comment.find('\0') != std::string::npos)
      return Fail(error, "the comment is too long or holds a NUL");
    header.comment = options.comment.c_str();
    header.comment_length = int32_t(options.comment.size());
  }
  header.header_size = header.CanonicalSize();
  if (header.header_size <= 0 || header.header_size > 0xFFFF) return Fail(error, "the header does not fit");
  if (!KtTryResize(header_bytes, size_t(header.header_size))) return Fail(error, "out of memory");
  if (header.Write(header_bytes->data(), size_t(header.header_size)) != 0) {
    header_bytes->clear();
    return Fail(error, "the header cannot be written");
  }

  HcaChannelType roles[kHcaMaxChannels];
  HcaChannelRoles(header, roles);
  State* state = new (std::nothrow) State;
  if (state != nullptr) state->encoder = new (std::nothrow) BlockEncoder(channels, block_size, roles, header.base_bands);
  if (state == nullptr || state->encoder == nullptr) {
    delete state;
    header_bytes->clear();
    return Fail(error, "out of memory");
  }
  state->frames = frames;
  state->channels = channels;
  state->start_drop = start_drop;
  state->blocks = blocks;
  state->block_size = block_size;
  state_ = state;
  if (error != nullptr) error->clear();
  return true;
}

bool HcaStreamEncoder::Write(const float* samples, int64_t count, std::vector<uint8_t>* blocks, std::string* error) {
  if (state_ == nullptr) return Fail(error, "not started");
  return state_->Take(samples, count, blocks, error);
}

bool HcaStreamEncoder::WriteInt16(const int16_t* samples, int64_t count, std::vector<uint8_t>* blocks,
                                  std::string* error) {
  if (state_ == nullptr) return Fail(error, "not started");
  return state_->Take(samples, count, blocks, error);
}

bool HcaStreamEncoder::Finish(std::vector<uint8_t>* blocks, std::string* error) {
  if (state_ == nullptr) return Fail(error, "not started");
  if (state_->received != state_->frames) return Fail(error, "fewer samples than the stream's length");
  // Every frame is in: the blocks left are the tail (silence after the end).
  if (!state_->Drain(blocks)) return Fail(error, "out of memory");
  delete state_;
  state_ = nullptr;
  if (error != nullptr) error->clear();
  return true;
}

int64_t HcaStreamEncoder::StreamSize() const {
  return state_ == nullptr ? 0 : state_->blocks * state_->block_size;
}

namespace {

// The whole signal at once: the stream encoder fed in pieces, so that its
// window stays small, into one buffer sized up front.
template <typename Sample>
bool Encode(const Sample* samples, int64_t frames, int32_t channels, int32_t sample_rate,
            const HcaEncoderOptions& options, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  if (frames > 0 && samples == nullptr) return Fail(error, "no samples");
  HcaStreamEncoder encoder;
  if (!encoder.Start(frames, channels, sample_rate, options, out, error)) return false;
  const size_t header_size = out->size();
  const uint64_t size = uint64_t(header_size) + uint64_t(encoder.StreamSize());
  if (size > SIZE_MAX || !KtTryResize(out, size_t(size))) {
    out->clear();
    return Fail(error, "out of memory");
  }
  size_t at = header_size;
  std::vector<uint8_t> blocks;
  constexpr int64_t kPiece = 16 * kHcaSamplesPerBlock;
  for (int64_t done = 0; done <= frames; done += kPiece) {
    blocks.clear();
    const int64_t n = std::min(kPiece, frames - done);
    bool ok = true;
    if (n > 0) {
      if constexpr (std::is_same_v<Sample, float>) {
        ok = encoder.Write(samples + done * channels, n, &blocks, error);
      } else {
        ok = encoder.WriteInt16(samples + done * channels, n, &blocks, error);
      }
    }
    if (ok && done + kPiece > frames) ok = encoder.Finish(&blocks, error);
    if (!ok || at + blocks.size() > out->size()) {
      out->clear();
      return ok ? Fail(error, "the blocks overran the stream") : false;
    }
    if (!blocks.empty()) std::memcpy(out->data() + at, blocks.data(), blocks.size());
    at += blocks.size();
  }
  if (at != out->size()) {
    out->clear();
    return Fail(error, "the blocks fell short of the stream");
  }
  if (error != nullptr) error->clear();
  return true;
}

}  // namespace

bool HcaEncode(const float* samples, int64_t frames, int32_t channels, int32_t sample_rate,
               const HcaEncoderOptions& options, std::vector<uint8_t>* out, std::string* error) {
  return Encode(samples, frames, channels, sample_rate, options, out, error);
}

bool HcaEncodeInt16(const int16_t* samples, int64_t frames, int32_t channels, int32_t sample_rate,
                    const HcaEncoderOptions& options, std::vector<uint8_t>* out, std::string* error) {
  return Encode(samples, frames, channels, sample_rate, options, out, error);
}
