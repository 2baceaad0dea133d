#pragma once
// Texture items over render targets, so that a target binds in a texture slot
// like any texture (the draw code reads texture items). An item holds the
// target's texture and view by reference; when the target was made again or
// resized (new views) the item is made again and the old one released.
// Window thread.
#include <cstdint>

#include "resource/texture.h"

struct KtRenderTarget;

// A texture item over `target`'s texture and view as they are now.
class KtRenderTargetTexture final : public Kt2Texture {
 public:
  explicit KtRenderTargetTexture(KtRenderTarget* target);
  // False once the target has other views than the item holds.
  bool Shows(const KtRenderTarget* target) const;
};

class KtRenderTargetTextureCache {
 public:
  // What Get does when every entry is taken.
  enum class WhenFull : int32_t {
    kGiveUpOldest,  // release the entry taken longest ago, round robin
    kRefuse,        // log an error and return null
  };
  // How a given-up item goes.
  enum class Release : int32_t {
    kDeferred,  // through the deferred release: recorded frames may still read it
    kAtOnce,    // deleted now (the owner knows no frame reads it)
  };
  struct Entry {
    KtRenderTarget* target;
    KtRenderTargetTexture* texture;
  };

  KtRenderTargetTextureCache(const KtRenderTargetTextureCache&) = delete;
  KtRenderTargetTextureCache& operator=(const KtRenderTargetTextureCache&) = delete;

  // The item showing `target`'s current view; null for a null target, one
  // without a shader-resource view, or a full cache that refuses.
  Kt2Texture* Get(KtRenderTarget* target);
  void Clear();
  int32_t GetCount() const;

 protected:
  KtRenderTargetTextureCache(Entry* entries, int32_t capacity, WhenFull when_full, Release release)
      : entries_(entries), capacity_(capacity), when_full_(when_full), release_(release) {}
  ~KtRenderTargetTextureCache() = default;

 private:
  void _Drop(Entry& entry);

  Entry* entries_;
  int32_t capacity_;
  WhenFull when_full_;
  Release release_;
  int32_t next_ = 0;  // the entry a full cache gives up next
};

template <int32_t kCapacity>
class KtRenderTargetTextures final : public KtRenderTargetTextureCache {
 public:
  explicit KtRenderTargetTextures(WhenFull when_full = WhenFull::kGiveUpOldest, Release release = Release::kDeferred)
      : KtRenderTargetTextureCache(storage_, kCapacity, when_full, release) {}
  ~KtRenderTargetTextures() { Clear(); }

 private:
  Entry storage_[kCapacity] = {};
};
