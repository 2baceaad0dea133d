#include "postprocess/postprocess_target_texture.h"

#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/render_target.h"
#include "graphics/video_resource_manager.h"
#include "resource/texture.h"

namespace {

class TargetTexture final : public Kt2Texture {
 public:
  explicit TargetTexture(KtRenderTarget* target) {
    texture_ = target->GetTextureWrapper();
    view_ = target->GetViewWrapper();
    if (texture_ != nullptr) texture_->AddRef();
    if (view_ != nullptr) view_->AddRef();
    width_ = uint32_t(target->width);
    height_ = uint32_t(target->height);
    mip_count_ = 1;
  }
};

}  // namespace

Kt2Texture* KtPostprocessTargetTextures::Get(KtRenderTarget* target) {
  if (target == nullptr || target->GetViewWrapper() == nullptr) return nullptr;
  Entry* free_entry = nullptr;
  for (Entry& entry : entries_) {
    if (entry.target == target) {
      if (entry.view == target->GetViewWrapper()) return entry.texture;
      _Drop(entry);
    }
    if (entry.target == nullptr && free_entry == nullptr) free_entry = &entry;
  }
  if (free_entry == nullptr) {
    free_entry = &entries_[next_];
    next_ = (next_ + 1) % kCapacity;
    _Drop(*free_entry);
  }
  auto* texture = new (std::nothrow) TargetTexture(target);
  if (texture == nullptr) return nullptr;
  *free_entry = Entry{target, texture, target->GetViewWrapper()};
  return texture;
}

void KtPostprocessTargetTextures::Clear() {
  for (Entry& entry : entries_) _Drop(entry);
  next_ = 0;
}

void KtPostprocessTargetTextures::_Drop(Entry& entry) {
  if (entry.texture != nullptr) {
    KtVideoResourceManager::GetInstance()->ReleaseObject(entry.texture,
                                                         [](void* p) { delete static_cast<Kt2Texture*>(p); });
  }
  entry = Entry{};
}
