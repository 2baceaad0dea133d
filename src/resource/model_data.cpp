// Readers of the flat model data blocks: texture information, materials, meshes,
// scenes and lights.
#include "resource/model_data.h"

#include <cstring>

#include "resource/model_block_data.h"

namespace {

// Address modes 2 (clamp) and 3 (mirror) stay; anything else wraps.
uint8_t AddressMode(uint8_t code) {
  return code == Kt2ModelTextureInfoData::kAddressClamp || code == Kt2ModelTextureInfoData::kAddressMirror ? code : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texture information ("$TXI")

Kt2ModelTextureInfoData::Kt2ModelTextureInfoData() : Kt2ResourceItem(kKt2TypeTextureInfo) {}

Kt2ModelTextureInfoData::~Kt2ModelTextureInfoData() { _Clear(); }

void Kt2ModelTextureInfoData::_Clear() {
  delete[] names_;
  names_ = nullptr;
  name_count_ = 0;
  address_u_ = 0;
  address_v_ = 0;
  max_anisotropy_ = 1;
  mip_lod_bias_ = 0.0f;
}

bool Kt2ModelTextureInfoData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 16)) return false;
  const uint32_t table = d.U32(4);
  const uint32_t count = d.U8(12);
  if (!d.Fits(table, count, 4)) return false;
  const char** names = ModelAllocArray<const char*>(count);
  if (count != 0 && names == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    names[i] = d.Text(d.U32(table + i * 4));
    if (names[i] == nullptr) {
      delete[] names;
      return false;
    }
  }
  names_ = names;
  name_count_ = count;
  mip_lod_bias_ = d.F32(8);
  address_u_ = AddressMode(d.U8(13));
  address_v_ = AddressMode(d.U8(14));
  max_anisotropy_ = d.U8(15) == 0 ? 1 : d.U8(15);
  return true;
}

// ---------------------------------------------------------------------------
// Material ("$MAT")

Kt2ModelMaterialData::Kt2ModelMaterialData() : Kt2ResourceItem(kKt2TypeMaterial) {}

Kt2ModelMaterialData::~Kt2ModelMaterialData() { _Clear(); }

void Kt2ModelMaterialData::_Clear() {
  delete[] pairs_;
  pairs_ = nullptr;
  pair_count_ = 0;
  header_words_[0] = header_words_[1] = header_words_[2] = 0;
  vertex_shader_name_ = nullptr;
  pixel_shader_name_ = nullptr;
}

bool Kt2ModelMaterialData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 23)) return false;
  const char* vertex_shader = d.Text(d.U16(16));
  const char* pixel_shader = d.Text(d.U16(18));
  const uint32_t table = d.U16(20);
  const uint32_t count = d.U8(22);
  if (vertex_shader == nullptr || pixel_shader == nullptr || !d.Fits(table, count, 4)) return false;
  ModelNamePair* pairs = ModelAllocArray<ModelNamePair>(count);
  if (count != 0 && pairs == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    pairs[i].first = d.Text(d.U16(table + i * 4));
    pairs[i].second = d.Text(d.U16(table + i * 4 + 2));
    if (pairs[i].first == nullptr || pairs[i].second == nullptr) {
      delete[] pairs;
      return false;
    }
  }
  for (int32_t i = 0; i < 3; ++i) header_words_[i] = d.U32(4 + 4 * i);
  vertex_shader_name_ = vertex_shader;
  pixel_shader_name_ = pixel_shader;
  pairs_ = pairs;
  pair_count_ = count;
  return true;
}

// ---------------------------------------------------------------------------
// Mesh ("$MSH")

Kt2ModelMeshData::Kt2ModelMeshData() : Kt2ResourceItem(kKt2TypeMesh) {}

Kt2ModelMeshData::~Kt2ModelMeshData() { _Clear(); }

void Kt2ModelMeshData::_Clear() {
  ::operator delete[](pointers_, std::nothrow);
  pointers_ = nullptr;
  list_a_ = list_b_ = nullptr;
  list_c_ = nullptr;
  vertex_buffer_name_ = material_name_ = mask_group_name_ = nullptr;
  count_a_ = count_b_ = count_c_ = 0;
  flags_ = 0;
}

bool Kt2ModelMeshData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 20)) return false;
  const char* names[3];
  for (int32_t i = 0; i < 3; ++i) {
    names[i] = d.Text(d.U16(4 + 2 * i));
    if (names[i] == nullptr) return false;
  }
  const uint32_t table_a = d.U16(10), table_b = d.U16(12), table_c = d.U16(14);
  const uint32_t count_a = d.U8(16), count_b = d.U8(17), count_c = d.U8(18);
  if (!d.Fits(table_a, count_a, 2) || !d.Fits(table_b, count_b, 2) || !d.Fits(table_c, count_c, 4)) return false;

  // One block of pointers: list A, list B, then list C with two per entry.
  const uint32_t total = count_a + count_b + 2 * count_c;
  const char** pointers = nullptr;
  if (total != 0) {
    pointers = static_cast<const char**>(::operator new[](total * sizeof(const char*), std::nothrow));
    if (pointers == nullptr) return false;
  }
  bool valid = true;
  for (uint32_t i = 0; i < count_a; ++i) valid &= (pointers[i] = d.Text(d.U16(table_a + 2 * i))) != nullptr;
  for (uint32_t i = 0; i < count_b; ++i) valid &= (pointers[count_a + i] = d.Text(d.U16(table_b + 2 * i))) != nullptr;
  // List C is only ever reached as pairs.
  auto* pairs = reinterpret_cast<ModelNamePair*>(pointers + count_a + count_b);
  for (uint32_t i = 0; i < count_c; ++i) {
    valid &= (pairs[i].first = d.Text(d.U16(table_c + 4 * i))) != nullptr;
    valid &= (pairs[i].second = d.Text(d.U16(table_c + 4 * i + 2))) != nullptr;
  }
  if (!valid) {
    ::operator delete[](pointers, std::nothrow);
    return false;
  }
  pointers_ = pointers;
  list_a_ = count_a != 0 ? pointers : nullptr;
  list_b_ = count_b != 0 ? pointers + count_a : nullptr;
  list_c_ = count_c != 0 ? pairs : nullptr;
  vertex_buffer_name_ = names[0];
  material_name_ = names[1];
  mask_group_name_ = names[2];
  count_a_ = uint8_t(count_a);
  count_b_ = uint8_t(count_b);
  count_c_ = uint8_t(count_c);
  flags_ |= d.U8(19) & kFlagDoubleSided;
  return true;
}

// ---------------------------------------------------------------------------
// Scene ("$SCN")

Kt2ModelSceneData::Kt2ModelSceneData() : Kt2ResourceItem(kKt2TypeScene) {}

Kt2ModelSceneData::~Kt2ModelSceneData() { _Clear(); }

void Kt2ModelSceneData::_Clear() {
  delete[] pointers_;
  pointers_ = nullptr;
  first_list_ = second_list_ = nullptr;
  first_count_ = second_count_ = 0;
}

bool Kt2ModelSceneData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  _Clear();
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 12)) return false;
  const uint32_t table_1 = d.U16(4), count_1 = d.U16(6);
  const uint32_t table_2 = d.U16(8), count_2 = d.U16(10);
  if (!d.Fits(table_1, count_1, 2) || !d.Fits(table_2, count_2, 2)) return false;
  const uint8_t** pointers = ModelAllocArray<const uint8_t*>(uint64_t(count_1) + count_2);
  if (count_1 + count_2 != 0 && pointers == nullptr) return false;
  // What the entries point at is the scene's business; each must at least start inside the data.
  for (uint32_t i = 0; i < count_1 + count_2; ++i) {
    const uint32_t offset = i < count_1 ? d.U16(table_1 + 2 * i) : d.U16(table_2 + 2 * (i - count_1));
    if (offset >= d.size) {
      delete[] pointers;
      return false;
    }
    pointers[i] = d.At(offset);
  }
  pointers_ = pointers;
  first_list_ = count_1 != 0 ? pointers : nullptr;
  first_count_ = count_1;
  second_list_ = count_2 != 0 ? pointers + count_1 : nullptr;
  second_count_ = count_2;
  return true;
}

// ---------------------------------------------------------------------------
// Light ("$LGT")

Kt2ModelLightData::Kt2ModelLightData() : Kt2ResourceItem(kKt2TypeLight) {}

Kt2ModelLightData::~Kt2ModelLightData() = default;

bool Kt2ModelLightData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  kind_ = kKindNone;
  color_ = 0;
  intensity_ = 0.0f;
  std::memset(attenuation_, 0, sizeof(attenuation_));
  cone_angle_ = 0.0f;
  ModelBlockData d;
  if (!d.Begin(this, block, end, bases, 31)) return false;
  const uint8_t code = d.U8(30);
  const int32_t kind = code >= kKindAmbient && code <= kKindSpot ? int32_t(code) : int32_t(kKindNone);
  if (kind == kKindSpot) {
    const uint32_t offset = d.U16(28);
    if (!d.Fits(offset, 4)) return false;
    cone_angle_ = d.F32(offset);
  }
  kind_ = kind;
  color_ = uint32_t(d.U8(4)) | (uint32_t(d.U8(5)) << 8) | (uint32_t(d.U8(6)) << 16) | 0xFF000000u;
  intensity_ = d.F32(8);
  for (int32_t i = 0; i < 4; ++i) attenuation_[i] = d.F32(12 + 4 * i);
  return true;
}
