#include "model_components/light_record.h"

#include <cmath>
#include <cstring>

namespace Op {
namespace Light {

namespace {

// The first field a light reads that holds no finite number (a colour, place
// or range that is none lights nothing sensibly), or null.
const char* NonFiniteField(const LightRecord& r) {
  const auto finite = [](const KtVector& v, bool w) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && (!w || std::isfinite(v.w));
  };
  if (!finite(r.color, true)) return "colour";
  if (!finite(r.euler, false)) return "Euler angles";  // w is not read
  if (!finite(r.position, true)) return "position";
  if (!finite(r.position2, true)) return "second position";
  if (!finite(r.attenuation, true)) return "attenuation";
  if (!finite(r.direction, true)) return "direction";
  const struct {
    const char* name;
    float value;
  } kScalars[] = {{"intensity", r.intensity}, {"cone angle", r.cone_angle}, {"dispersion", r.dispersion},
                  {"penumbra", r.penumbra},   {"range", r.range},           {"cut-off", r.cut_off}};
  for (const auto& f : kScalars) {
    if (!std::isfinite(f.value)) return f.name;
  }
  return nullptr;
}

}  // namespace

bool ReadLightArrayBlock(const uint8_t* bytes, size_t size, LightArrayBlock* block, std::string* error) {
  *block = LightArrayBlock{};
  if (bytes == nullptr || size < kLightArrayHeaderSize) {
    *error = "light block shorter than its 16-byte header (" + std::to_string(size) + " bytes)";
    return false;
  }
  uint32_t count;
  std::memcpy(&count, bytes + 8, sizeof(count));
  const uint64_t need = kLightArrayHeaderSize + uint64_t{count} * sizeof(LightRecord);
  if (need > size) {
    *error = "light block counts " + std::to_string(count) + " records (" + std::to_string(need) +
             " bytes) but holds " + std::to_string(size) + " bytes";
    return false;
  }
  const auto* records = reinterpret_cast<const LightRecord*>(bytes + kLightArrayHeaderSize);
  for (uint32_t i = 0; i < count; ++i) {
    const char* field = NonFiniteField(records[i]);
    if (field != nullptr) {
      *error = "light record " + std::to_string(i) + ": its " + field + " is not a finite number";
      return false;
    }
  }
  block->records = records;
  block->count = count;
  return true;
}

float GetOuterHalfAngle(const LightRecord& record) {
  return record.cone_angle * 0.5f + (record.penumbra >= 0.0f ? record.penumbra : 0.0f);
}

KtVector GetRecordDirection(const LightRecord& record) {
  if (record.use_direction != 0) {
    KtVector out;
    Vec3Normalize(&out, &record.direction);
    return out;
  }
  // From the identity: an order outside 0-5 turns nothing rather than leave
  // whatever the matrix held.
  KtMatrix rotation{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const KtMatrix identity = rotation;
  MatrixRotateEuler(&rotation, &identity, &record.euler, record.euler_order);
  // (0, 0, -1, 0) through the matrix: minus its third row.
  return KtVector{-rotation.m[2][0], -rotation.m[2][1], -rotation.m[2][2], 0.0f};
}

}  // namespace Light
}  // namespace Op
