#include "model_components/default_texture_set.h"

#include <new>

#include "kernel/log.h"
#include "resource/resource_file.h"

namespace Op {

namespace {
DefaultTextureSet* g_set = nullptr;
}  // namespace

DefaultTextureSet* DefaultTextureSet::Create(Kt2Texture* black, Kt2Texture* normal, Kt2Texture* distortion) {
  if (g_set != nullptr) return g_set;
  g_set = new (std::nothrow) DefaultTextureSet();
  if (g_set == nullptr) return nullptr;
  g_set->entries_[kBlack] = black;
  g_set->entries_[kNormal] = normal;
  g_set->entries_[kDistortion] = distortion;
  return g_set;
}

DefaultTextureSet* DefaultTextureSet::CreateFromFiles(const Kt2ResourceFile* black, const Kt2ResourceFile* normal,
                                                      const Kt2ResourceFile* distortion) {
  if (g_set != nullptr) return g_set;
  const Kt2ResourceFile* files[3] = {black, normal, distortion};
  Kt2Texture* textures[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    if (files[i] != nullptr && files[i]->GetTextureCount() > 0) textures[i] = files[i]->GetTexture(0);
    if (textures[i] == nullptr) {
      KtLog(KtLogLevel::kError, "DefaultTextureSet: \"%s\" is missing from the resident data", kFileNames[i]);
    }
  }
  return Create(textures[0], textures[1], textures[2]);
}

DefaultTextureSet* DefaultTextureSet::GetInstance() { return g_set; }

void DefaultTextureSet::Destroy() {
  delete g_set;
  g_set = nullptr;
}

void DefaultTextureSet::SetReference(uint32_t slot, GX::GxReferenceCountObject* object) {
  if (slot < kReferenceCount) GX::GxAssignWithReference(references_[slot], object);
}

void DefaultTextureSet::Release() {
  for (Kt2Texture*& e : entries_) e = nullptr;
  for (GX::GxReferenceCountObject*& r : references_) GX::GxAssignWithReference(r, static_cast<GX::GxReferenceCountObject*>(nullptr));
}

}  // namespace Op
