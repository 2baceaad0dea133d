#include "writers/light_array_writer.h"

#include <cmath>
#include <cstring>

#include "writers/description_text.h"

namespace {

constexpr size_t kRecordSize = 144;

void PutFloat(uint8_t* record, size_t offset, float value) { std::memcpy(record + offset, &value, 4); }
void PutInt(uint8_t* record, size_t offset, int32_t value) { std::memcpy(record + offset, &value, 4); }

// "a,b,c[,d]": at least `least` and at most 4 finite floats into `out` (the rest kept).
bool Floats(const std::string& text, size_t least, float out[4]) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() < least || parts.size() > 4) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!DescriptionFloat(parts[i], &out[i]) || !std::isfinite(out[i])) return false;
  }
  return true;
}

bool SignedNumber(const std::string& text, int64_t low, int64_t high, int64_t* out) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used, 0);
    if (used != text.size() || value < low || value > high) return false;
    *out = value;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool BuildLightArrayFromDescription(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  static const char* const kKinds[] = {"ambient", "cylinder", "directional", "point", "spot"};
  out->assign(16, 0);
  DescriptionLines lines(text);
  std::vector<std::string> words;
  uint32_t count = 0;
  while (lines.Next(&words)) {
    if (words[0] != "light" || words.size() < 2) return lines.Fail(error, "expected \"light KIND [key=value ...]\"");
    uint8_t record[kRecordSize] = {};
    int64_t kind = -1;
    for (int32_t k = 0; k < 5; ++k) {
      if (words[1] == kKinds[k]) kind = k;
    }
    if (kind < 0 && !SignedNumber(words[1], INT32_MIN, INT32_MAX, &kind))
      return lines.Fail(error, "unknown light kind \"" + words[1] + "\"");
    // The record's defaults: what the engine lights start with.
    float vectors[6][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0.001f, 0.1f}, {0, 0, 0, 0}};
    float scalars[6] = {1, 0, 0, -1, 0, 0.1f};  // intensity, cone, dispersion, penumbra, range, cut-off
    int64_t ints[5] = {0, 0, -1, 0, -1};        // freeze, order, use direction (-1: not given), priority, animation
    static const char* const kVectorKeys[] = {"color", "euler", "position", "position2", "attenuation", "direction"};
    static const char* const kScalarKeys[] = {"intensity", "cone", "dispersion", "penumbra", "range", "cutoff"};
    static const char* const kIntKeys[] = {"freeze", "order", "usedirection", "priority", "animation"};
    for (size_t w = 2; w < words.size(); ++w) {
      std::string key, value;
      if (!DescriptionKey(words[w], &key, &value)) return lines.Fail(error, "expected key=value: \"" + words[w] + "\"");
      bool known = false;
      for (int32_t k = 0; k < 6 && !known; ++k) {
        if (key != kVectorKeys[k]) continue;
        known = true;
        if (!Floats(value, k == 0 || k == 4 ? 4 : 3, vectors[k])) return lines.Fail(error, "bad " + key + ": " + value);
      }
      for (int32_t k = 0; k < 6 && !known; ++k) {
        if (key != kScalarKeys[k]) continue;
        known = true;
        if (!DescriptionFloat(value, &scalars[k]) || !std::isfinite(scalars[k]))
          return lines.Fail(error, "bad " + key + ": " + value);
      }
      for (int32_t k = 0; k < 5 && !known; ++k) {
        if (key != kIntKeys[k]) continue;
        known = true;
        const int64_t low = k == 3 ? 0 : INT32_MIN, high = k == 3 ? UINT32_MAX : INT32_MAX;
        if (!SignedNumber(value, low, high, &ints[k])) return lines.Fail(error, "bad " + key + ": " + value);
      }
      if (!known) return lines.Fail(error, "unknown key \"" + key + "\"");
      if (key == "direction" && ints[2] < 0) ints[2] = 1;
    }
    if (ints[2] < 0) ints[2] = 0;
    for (int32_t k = 0; k < 6; ++k) {
      for (int32_t c = 0; c < 4; ++c) PutFloat(record, 16 * k + 4 * c, vectors[k][c]);
    }
    PutInt(record, 96, static_cast<int32_t>(kind));
    for (int32_t k = 0; k < 6; ++k) PutFloat(record, 100 + 4 * k, scalars[k]);
    for (int32_t k = 0; k < 5; ++k) {
      const uint32_t word = static_cast<uint32_t>(ints[k]);
      std::memcpy(record + 124 + 4 * k, &word, 4);
    }
    out->insert(out->end(), record, record + kRecordSize);
    ++count;
  }
  std::memcpy(out->data() + 8, &count, 4);
  return true;
}
