#pragma once
// LightRecord: the flat 144-byte description of one scene light as the stage
// data stores it (little-endian), and the block of records a stage package
// carries (".lar": 16-byte header, the record count at offset 8, then the
// records back to back).
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/engine_math.h"

namespace Op {
namespace Light {

// The record's numbering; the engine lights number their kinds their own way.
enum LightKind : int32_t {
  kLightAmbient = 0,
  kLightCylinder = 1,
  kLightDirectional = 2,
  kLightPoint = 3,
  kLightSpot = 4,
};

struct alignas(16) LightRecord {
  KtVector color;        // 0
  KtVector euler;        // 16, radians; w not read
  KtVector position;     // 32 (cylinder: first end point)
  KtVector position2;    // 48 (cylinder: second end point)
  KtVector attenuation;  // 64: k0, k1, k2, smooth level
  KtVector direction;    // 80, when use_direction is non-zero
  int32_t kind;          // 96, LightKind
  float intensity;       // 100
  float cone_angle;      // 104, the full cone
  float dispersion;      // 108
  float penumbra;        // 112, negative: none
  float range;           // 116
  float cut_off;         // 120
  int32_t range_freeze;  // 124
  int32_t euler_order;   // 128, 0-5
  int32_t use_direction; // 132
  uint32_t priority;     // 136
  int32_t animation;     // 140, -1 for none
};
static_assert(sizeof(LightRecord) == 144, "the stored record is 144 bytes");
static_assert(offsetof(LightRecord, kind) == 96 && offsetof(LightRecord, animation) == 140, "stored offsets");

constexpr size_t kLightArrayHeaderSize = 16;

// A block of records checked against the bytes it came in; records point
// into the caller's bytes (which must be 16-byte aligned and outlive it).
struct LightArrayBlock {
  const LightRecord* records = nullptr;
  uint32_t count = 0;
};

// False with a one-line reason when the bytes cannot hold the header or the
// records the header counts, or a record's colour, angles, places,
// attenuation, direction or scalars hold a value that is not a finite number.
bool ReadLightArrayBlock(const uint8_t* bytes, size_t size, LightArrayBlock* block, std::string* error);

// The outer half angle of a record's cone: cone / 2 plus the penumbra when
// that is not negative.
float GetOuterHalfAngle(const LightRecord& record);
// The direction a record gives (the vector normalised, or (0, 0, -1) turned
// by the Euler angles in the record's order; an unknown order turns nothing).
KtVector GetRecordDirection(const LightRecord& record);

}  // namespace Light
}  // namespace Op
