#include "model_components/model_shader.h"

#include <cstring>

#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model_components/model_items.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"

namespace Op {

namespace {

constexpr uint32_t kAttachPair = 2;  // the "OpShaderInfo" pair the files bind

const char* MaterialName(const Kt2ModelMaterial& material) {
  const Kt2ResourceItem* block = material.GetResource();
  return block != nullptr && block->GetName() != nullptr ? block->GetName() : "(unattached)";
}

// The block of `hash` in `file`, directly or through its alias.
const Kt2ResourceItem* FindInFile(const Kt2ResourceFile* file, const ModelShaderAliasTable& aliases, int32_t type,
                                  uint32_t hash) {
  if (file == nullptr || hash == 0) return nullptr;
  if (const Kt2ResourceItem* found = file->FindItemByHash(type, hash)) return found;
  const uint32_t alias = aliases.Lookup(hash);
  return alias != 0 ? file->FindItemByHash(type, alias) : nullptr;
}

}  // namespace

ModelShaderAliasTable ModelShaderAliasTable::Parse(const uint8_t* value, uint32_t size) {
  ModelShaderAliasTable table;
  if (value == nullptr || size < 4) return table;
  int32_t count = 0;
  std::memcpy(&count, value, 4);
  if (count <= 0) return table;
  // Names run on from the count; a name is taken only when its terminator
  // lies inside the attribute, so a count larger than the names stops early.
  const char* names[2] = {};
  uint32_t at = 4;
  for (int32_t i = 0; i < count && at < size; ++i) {
    const void* end = std::memchr(value + at, 0, size - at);
    if (end == nullptr) break;
    const char* name = reinterpret_cast<const char*>(value + at);
    at = uint32_t(static_cast<const uint8_t*>(end) - value) + 1;
    names[i & 1] = name;
    if ((i & 1) == 1) table.entries_.push_back({KtStringHash(names[0]), KtStringHash(names[1]), names[0], names[1]});
  }
  return table;
}

ModelShaderAliasTable ModelShaderAliasTable::Build(const Kt2ResourceFile* file) {
  const Kt2ResourceItem* vs = file != nullptr ? file->GetItem(kKt2TypeVertexShader, 0) : nullptr;
  const Kt2ResourceAttribute* attribute = vs != nullptr ? vs->FindAttribute("SameTable") : nullptr;
  if (attribute == nullptr) return {};
  return Parse(attribute->value, attribute->value_size);
}

uint32_t ModelShaderAliasTable::Lookup(uint32_t hash) const {
  if (hash == 0) return 0;
  for (const Entry& e : entries_) {
    if (e.from_hash == hash) return e.to_hash;
  }
  return 0;
}

void ModelShader::AttachFile(const ModelShaderAliasTable& aliases, const Kt2ResourceFile* file) {
  if (model_ == nullptr || file == nullptr) return;
  for (uint32_t m = 0; m < model_->GetMaterialCount(); ++m) {
    auto* material = dynamic_cast<ModelMaterial*>(model_->GetMaterial(m));
    if (material == nullptr || std::strncmp(MaterialName(*material), "__collision", 11) == 0) continue;
    const Kt2ResourceItem* vs_block =
        FindInFile(file, aliases, kKt2TypeVertexShader, material->GetVertexShaderHash(kAttachPair));
    const Kt2ResourceItem* ps_block =
        FindInFile(file, aliases, kKt2TypePixelShader, material->GetPixelShaderHash(kAttachPair));
    Kt2ModelVertexShader* vs = vs_block != nullptr ? model_->AddVertexShader(vs_block, 0) : nullptr;
    Kt2ModelPixelShader* ps = ps_block != nullptr ? model_->AddPixelShader(ps_block, 0) : nullptr;
    if (vs == nullptr && ps == nullptr) continue;  // the file lacks them: the slots stay
    for (int32_t i = 0; i < 2; ++i) {
      material->SetShaders(i, vs != nullptr ? vs : material->GetVertexShader(i),
                           ps != nullptr ? ps : material->GetPixelShader(i));
    }
    material->Finish();
  }
}

void ModelShader::DetachFile(const ModelShaderAliasTable& aliases, const Kt2ResourceFile* file) {
  if (model_ == nullptr || file == nullptr) return;
  for (uint32_t m = 0; m < model_->GetMaterialCount(); ++m) {
    auto* material = dynamic_cast<ModelMaterial*>(model_->GetMaterial(m));
    if (material == nullptr) continue;  // "__collision" materials lose theirs too
    const Kt2ResourceItem* vs_block =
        FindInFile(file, aliases, kKt2TypeVertexShader, material->GetVertexShaderHash(kAttachPair));
    const Kt2ResourceItem* ps_block =
        FindInFile(file, aliases, kKt2TypePixelShader, material->GetPixelShaderHash(kAttachPair));
    if (vs_block == nullptr && ps_block == nullptr) continue;
    if (vs_block != nullptr) model_->RemoveVertexShaderResource(vs_block);
    if (ps_block != nullptr) model_->RemovePixelShaderResource(ps_block);
    for (int32_t i = 0; i < 2; ++i) {
      material->SetShaders(i, vs_block != nullptr ? nullptr : material->GetVertexShader(i),
                           ps_block != nullptr ? nullptr : material->GetPixelShader(i));
    }
  }
}

bool ModelShader::AddFile(const Kt2ResourceFile* file) {
  if (file == nullptr) return false;
  for (int32_t i = 0; i < files_.GetCount(); ++i) {
    if (GetFile(i) == file) return false;
  }
  if (files_.PushBack(file) == nullptr) {
    KtLog(KtLogLevel::kWarning, "model: a ninth shader file is not taken (at most %d)", kMaxFiles);
    return false;
  }
  AttachFile(ModelShaderAliasTable::Build(file), file);
  return true;
}

bool ModelShader::RemoveFile(const Kt2ResourceFile* file) {
  if (file == nullptr || !files_.RemoveValue(file)) return false;
  DetachFile(ModelShaderAliasTable::Build(file), file);
  return true;
}

const Kt2ResourceItem* ModelShader::FindShader(int32_t type, uint32_t hash) const {
  if (hash == 0) return nullptr;
  for (int32_t i = 0; i < files_.GetCount(); ++i) {
    const Kt2ResourceFile* file = GetFile(i);
    if (const Kt2ResourceItem* found = FindInFile(file, ModelShaderAliasTable::Build(file), type, hash)) return found;
  }
  return nullptr;
}

}  // namespace Op
