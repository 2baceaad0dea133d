#include "resource/render_target_textures.h"

#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/render_target.h"
#include "kernel/deferred_release.h"
#include "kernel/log.h"

KtRenderTargetTexture::KtRenderTargetTexture(KtRenderTarget* target) {
  texture_ = target->GetTextureWrapper();
  view_ = target->GetViewWrapper();
  if (texture_ != nullptr) texture_->AddRef();
  if (view_ != nullptr) view_->AddRef();
  width_ = uint32_t(target->width);
  height_ = uint32_t(target->height);
  mip_count_ = 1;
}

bool KtRenderTargetTexture::Shows(const KtRenderTarget* target) const { return target->GetViewWrapper() == view_; }

Kt2Texture* KtRenderTargetTextureCache::Get(KtRenderTarget* target) {
  if (target == nullptr || target->GetViewWrapper() == nullptr) return nullptr;
  Entry* free_entry = nullptr;
  for (int32_t i = 0; i < capacity_; ++i) {
    Entry& entry = entries_[i];
    if (entry.target == target) {
      if (entry.texture->Shows(target)) return entry.texture;
      _Drop(entry);
    }
    if (entry.target == nullptr && free_entry == nullptr) free_entry = &entry;
  }
  if (free_entry == nullptr) {
    if (when_full_ == WhenFull::kRefuse) {
      KtLog(KtLogLevel::kError, "more than %d render targets shown as textures", capacity_);
      return nullptr;
    }
    free_entry = &entries_[next_];
    next_ = (next_ + 1) % capacity_;
    _Drop(*free_entry);
  }
  auto* texture = new (std::nothrow) KtRenderTargetTexture(target);
  if (texture == nullptr) return nullptr;
  *free_entry = Entry{target, texture};
  return texture;
}

void KtRenderTargetTextureCache::Clear() {
  for (int32_t i = 0; i < capacity_; ++i) _Drop(entries_[i]);
  next_ = 0;
}

int32_t KtRenderTargetTextureCache::GetCount() const {
  int32_t count = 0;
  for (int32_t i = 0; i < capacity_; ++i) count += entries_[i].target != nullptr;
  return count;
}

void KtRenderTargetTextureCache::_Drop(Entry& entry) {
  if (release_ == Release::kDeferred) {
    KtDeferredDelete(entry.texture);
  } else {
    delete entry.texture;
  }
  entry = Entry{};
}
