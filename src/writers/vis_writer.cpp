#include "writers/vis_writer.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "formats/wav_file.h"
#include "kernel/byte_order.h"
#include "writers/description_text.h"

namespace {

constexpr double kLowestBand = 80.0;
constexpr double kHighestBand = 8000.0;
constexpr double kDecibelRange = 48.0;

bool StoredValue(const std::string& word, bool packed, float* out) {
  if (packed) {
    uint64_t number = 0;
    if (!DescriptionNumber(word, kVisPackedFullScale, &number)) return false;
    *out = float(number);
    return true;
  }
  if (word.rfind("bits:", 0) == 0) {
    uint64_t bits = 0;
    if (!DescriptionNumber("0x" + word.substr(5), UINT32_MAX, &bits)) return false;
    *out = std::bit_cast<float>(uint32_t(bits));
    return true;
  }
  return DescriptionFloat(word, out) && std::isfinite(*out);
}

std::string ValueText(float value, bool packed) {
  char text[32];
  if (packed) {
    std::snprintf(text, sizeof(text), "%u", unsigned(value));
  } else if (!std::isfinite(value)) {
    std::snprintf(text, sizeof(text), "bits:%08" PRIX32, std::bit_cast<uint32_t>(value));
  } else {
    // Nine significant digits bring every float back to its bits.
    std::snprintf(text, sizeof(text), "%.9g", double(value));
  }
  return text;
}

uint32_t PackedLevel(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= float(kVisPackedFullScale) ? kVisPackedFullScale : uint32_t(std::lround(value));
}

// Goertzel amplitude of `frequency` over windowed samples, scaled so that a
// full-scale sine at that frequency gives 1.
double Amplitude(const std::vector<double>& windowed, double window_sum, double frequency, double rate) {
  const double w = 2.0 * std::numbers::pi * frequency / rate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (double x : windowed) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return window_sum > 0.0 ? 2.0 * std::sqrt(power > 0.0 ? power : 0.0) / window_sum : 0.0;
}

}  // namespace

bool VisFromText(const std::string& text, VisDocument* out, std::string* error) {
  VisDocument document;
  bool has_kind = false, has_loop = false;
  DescriptionLines lines(text);
  std::vector<std::string> words;
  while (lines.Next(&words)) {
    const std::string& key = words[0];
    if (key == "kind") {
      if (has_kind || !document.values.empty()) return lines.Fail(error, "\"kind\" comes once, before the frames");
      if (words.size() != 2 || (words[1] != "float" && words[1] != "packed")) {
        return lines.Fail(error, "\"kind\" is \"float\" or \"packed\"");
      }
      document.packed = words[1] == "packed";
      has_kind = true;
    } else if (key == "loop") {
      uint64_t start = 0, length = 0;
      if (has_loop || words.size() != 3 || !DescriptionNumber(words[1], UINT32_MAX, &start) ||
          !DescriptionNumber(words[2], UINT32_MAX, &length)) {
        return lines.Fail(error, "\"loop\" takes a start and a length in samples (32-bit), once");
      }
      document.loop_start = uint32_t(start);
      document.loop_length = uint32_t(length);
      has_loop = true;
    } else if (key == "frame") {
      if (!has_kind) return lines.Fail(error, "a frame before \"kind\"");
      if (words.size() != 1 + kVisLevelCount) return lines.Fail(error, "a frame holds 8 values");
      for (int32_t i = 0; i < kVisLevelCount; ++i) {
        float value = 0.0f;
        if (!StoredValue(words[size_t(i) + 1], document.packed, &value)) {
          return lines.Fail(error, "\"" + words[size_t(i) + 1] + "\" is not a " +
                                       (document.packed ? "whole number 0 to 63" : "float"));
        }
        document.values.push_back(value);
      }
      if (document.FrameCount() == UINT32_MAX) return lines.Fail(error, "too many frames");
    } else {
      return lines.Fail(error, "unknown statement \"" + key + "\"");
    }
  }
  if (!has_kind) {
    *error = "no \"kind\" line";
    return false;
  }
  *out = std::move(document);
  return true;
}

std::string VisToText(const VisDocument& document) {
  std::string text = "# music visualiser: eight bars a frame of 1/60 s\n";
  text += document.packed ? "kind packed\n" : "kind float\n";
  text += "loop " + std::to_string(document.loop_start) + " " + std::to_string(document.loop_length) + "\n";
  for (size_t i = 0; i + kVisLevelCount <= document.values.size(); i += kVisLevelCount) {
    text += "frame";
    for (int32_t k = 0; k < kVisLevelCount; ++k) {
      text += ' ';
      text += ValueText(document.values[i + size_t(k)], document.packed);
    }
    text += "\n";
  }
  return text;
}

bool VisFromFile(const uint8_t* bytes, size_t size, VisDocument* out, std::string* error) {
  char reason[160] = {};
  VisView view;
  if (!VisCheckFile(bytes, size, reason, sizeof(reason)) || !view.Open(bytes, size)) {
    *error = reason;
    return false;
  }
  const VisHeader& header = view.GetHeader();
  // The game takes any word but 0 as packed; the text form keeps 0 or 1.
  if (header.packed > 1) {
    *error = "packed flag " + std::to_string(header.packed) + " (the text form keeps 0 or 1)";
    return false;
  }
  VisDocument document;
  document.packed = header.packed != 0;
  document.loop_start = header.loop_start;
  document.loop_length = header.loop_length;
  document.values.reserve(size_t(header.frame_count) * kVisLevelCount);
  const uint8_t* frame = bytes + kVisHeaderSize;
  for (uint32_t f = 0; f < header.frame_count; ++f, frame += view.GetFrameSize()) {
    uint32_t stored[kVisLevelCount];
    if (document.packed) VisUnpackFrame(frame, stored);
    for (int32_t i = 0; i < kVisLevelCount; ++i) {
      document.values.push_back(document.packed ? float(stored[i]) : ReadLeF32(frame + 4 * i));
    }
  }
  *out = std::move(document);
  return true;
}

std::vector<uint8_t> VisWrite(const VisDocument& document) {
  const uint32_t frames = document.FrameCount();
  const size_t frame_size = document.packed ? kVisPackedFrameSize : kVisFloatFrameSize;
  std::vector<uint8_t> out(kVisHeaderSize + size_t(frames) * frame_size);
  WriteLe32(out.data(), document.packed ? 1u : 0u);
  WriteLe32(out.data() + 4, frames);
  WriteLe32(out.data() + 8, document.loop_start);
  WriteLe32(out.data() + 12, document.loop_length);
  uint8_t* frame = out.data() + kVisHeaderSize;
  for (uint32_t f = 0; f < frames; ++f, frame += frame_size) {
    const float* values = document.values.data() + size_t(f) * kVisLevelCount;
    if (!document.packed) {
      for (int32_t i = 0; i < kVisLevelCount; ++i) WriteLe32(frame + 4 * i, std::bit_cast<uint32_t>(values[i]));
      continue;
    }
    for (int32_t word = 0; word < 2; ++word) {
      uint32_t bits = 0;
      for (int32_t i = 0; i < 4; ++i) bits |= PackedLevel(values[4 * word + i]) << (18 - 6 * i);
      frame[3 * word] = uint8_t(bits);
      frame[3 * word + 1] = uint8_t(bits >> 8);
      frame[3 * word + 2] = uint8_t(bits >> 16);
    }
  }
  return out;
}

bool VisMakeFromWav(const WavFile& wav, bool packed, uint32_t loop_start, uint32_t loop_length, VisDocument* out,
                    std::string* error) {
  const int64_t samples = wav.FrameCount();
  if (wav.channels <= 0 || wav.sample_rate <= 0 || samples <= 0) {
    *error = "the WAV file holds no samples";
    return false;
  }
  const int64_t rate = wav.sample_rate;
  // Enough frames that the game finds one for every sample it plays.
  const int64_t frames = (samples * kVisFramesPerSecond + rate - 1) / rate;
  if (frames >= int64_t(UINT32_MAX)) {
    *error = "the sound is too long for a frame count";
    return false;
  }
  const double top = std::fmin(kHighestBand, 0.45 * double(rate));
  double bands[kVisLevelCount];
  for (int32_t b = 0; b < kVisLevelCount; ++b) {
    bands[b] = kLowestBand * std::pow(top / kLowestBand, double(b) / double(kVisLevelCount - 1));
  }
  VisDocument document;
  document.packed = packed;
  document.loop_start = loop_start;
  document.loop_length = loop_length;
  document.values.reserve(size_t(frames) * kVisLevelCount);
  std::vector<double> windowed;
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t first = f * rate / kVisFramesPerSecond;
    int64_t end = (f + 1) * rate / kVisFramesPerSecond;
    if (end > samples) end = samples;
    if (end <= first) end = first + 1 <= samples ? first + 1 : first;
    const int64_t count = end - first;
    windowed.assign(size_t(count), 0.0);
    double window_sum = 0.0;
    for (int64_t i = 0; i < count; ++i) {
      double mono = 0.0;
      for (int32_t c = 0; c < wav.channels; ++c) mono += wav.samples[size_t((first + i) * wav.channels + c)];
      const double w = count > 1 ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count - 1)) : 1.0;
      windowed[size_t(i)] = w * mono / wav.channels;
      window_sum += w;
    }
    for (double band : bands) {
      const double amplitude = Amplitude(windowed, window_sum, band, double(rate));
      double level = amplitude > 0.0 ? 1.0 + 20.0 * std::log10(amplitude) / kDecibelRange : 0.0;
      level = level < 0.0 ? 0.0 : (level > 1.0 ? 1.0 : level);
      document.values.push_back(
          packed ? float(std::lround(level * kVisPackedFullScale)) : float(level) * kVisFloatFullScale);
    }
  }
  *out = std::move(document);
  return true;
}
