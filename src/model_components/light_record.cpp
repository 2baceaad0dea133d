#include "model_components/light_record.h"

#include <cstring>

namespace Op {
namespace Light {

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
  block->records = reinterpret_cast<const LightRecord*>(bytes + kLightArrayHeaderSize);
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
