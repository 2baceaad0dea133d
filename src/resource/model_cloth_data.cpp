// Reader of cloth blocks ("$CLT").
#include <cstring>
#include <new>

#include "resource/model_block_data.h"
#include "resource/model_data.h"

namespace {

constexpr uint32_t kParticleEntrySize = 12;
constexpr uint32_t kCollisionEntrySize = 24;

static_assert(sizeof(ClothParticleData) == 16, "a particle record is one 16-byte unit");
static_assert(sizeof(ClothCollisionData) == 32, "a collision record is two 16-byte units");

}  // namespace

Kt2ModelClothData::Kt2ModelClothData() : Kt2ResourceItem(kKt2TypeCloth) {}

Kt2ModelClothData::~Kt2ModelClothData() { _Clear(); }

void Kt2ModelClothData::_Clear() {
  ::operator delete(storage_, std::align_val_t(16), std::nothrow);
  storage_ = nullptr;
  particles_ = nullptr;
  collisions_ = nullptr;
  columns_ = rows_ = collision_count_ = 0;
  for (int32_t i = 0; i < 6; ++i) params_d_[i] = box_[i] = 0.0f;
  params_e_[0] = 0.0f;
  params_e_[1] = 1.0f;
  params_e_[2] = 0.0f;
  root_bone_name_ = nullptr;
  attach_name_ = nullptr;
  flags_ = 0;
}

bool Kt2ModelClothData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 88)) return false;
  const uint32_t columns = d.U8(8), rows = d.U8(9), collision_count = d.U8(10);
  const uint32_t particle_count = columns * rows;
  const uint32_t particle_table = d.U32(36), collision_table = d.U32(40);
  const char* root_bone_name = d.Text(d.U32(44));
  const char* attach_name = d.Text(d.U32(84));
  if (root_bone_name == nullptr || attach_name == nullptr ||
      !d.Fits(particle_table, particle_count, kParticleEntrySize) ||
      !d.Fits(collision_table, collision_count, kCollisionEntrySize)) {
    return false;
  }

  // One zeroed block of 16-byte units: a unit per particle, two per collision record.
  const size_t bytes = (particle_count + 2 * collision_count) * size_t(16);
  void* storage = nullptr;
  if (bytes != 0) {
    storage = ::operator new(bytes, std::align_val_t(16), std::nothrow);
    if (storage == nullptr) return false;
    std::memset(storage, 0, bytes);
  }
  auto* particles = static_cast<ClothParticleData*>(storage);
  auto* collisions = reinterpret_cast<ClothCollisionData*>(particles + particle_count);
  bool valid = true;
  for (uint32_t i = 0; i < particle_count && valid; ++i) {
    const uint64_t entry = particle_table + uint64_t(i) * kParticleEntrySize;
    particles[i].bone_name = d.Text(d.U32(entry));
    particles[i].mobility = d.F32(entry + 4);
    particles[i].max_distance = d.F32(entry + 8);
    valid = particles[i].bone_name != nullptr;
  }
  for (uint32_t i = 0; i < collision_count && valid; ++i) {
    const uint64_t entry = collision_table + uint64_t(i) * kCollisionEntrySize;
    collisions[i].bone_a = d.Text(d.U32(entry));
    collisions[i].bone_b = d.Text(d.U32(entry + 4));
    collisions[i].radius = d.F32(entry + 8);
    collisions[i].extension_a = d.F32(entry + 12);
    collisions[i].extension_b = d.F32(entry + 16);
    valid = collisions[i].bone_a != nullptr && collisions[i].bone_b != nullptr;
  }
  if (!valid) {
    ::operator delete(storage, std::align_val_t(16), std::nothrow);
    return false;
  }
  storage_ = storage;
  particles_ = particle_count != 0 ? particles : nullptr;
  collisions_ = collision_count != 0 ? collisions : nullptr;
  columns_ = columns;
  rows_ = rows;
  collision_count_ = collision_count;
  for (int32_t i = 0; i < 6; ++i) params_d_[i] = d.F32(12 + 4 * i);
  root_bone_name_ = root_bone_name;
  for (int32_t i = 0; i < 6; ++i) box_[i] = d.F32(48 + 4 * i);
  for (int32_t i = 0; i < 3; ++i) params_e_[i] = d.F32(72 + 4 * i);
  attach_name_ = attach_name;
  flags_ = d.U8(11) & (kFlagRing | kFlagSecond);
  return true;
}
