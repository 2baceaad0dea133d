#pragma once
// Texture items over render targets, so that a postprocess pass binds its
// source target in a texture slot like any texture (the draw code reads
// texture items). An item holds the target's texture and view by reference;
// when the target was resized (new views) the item is made again and the old
// one goes to the deferred release (recorded frames may still read it).
// Window thread.
#include <cstdint>

class Kt2Texture;
struct KtRenderTarget;

class KtPostprocessTargetTextures {
 public:
  KtPostprocessTargetTextures() = default;
  ~KtPostprocessTargetTextures() { Clear(); }
  KtPostprocessTargetTextures(const KtPostprocessTargetTextures&) = delete;
  KtPostprocessTargetTextures& operator=(const KtPostprocessTargetTextures&) = delete;

  // The item showing `target`'s current view; null for a null target or one
  // without a shader-resource view. A full cache gives up its oldest entry.
  Kt2Texture* Get(KtRenderTarget* target);
  void Clear();

 private:
  static constexpr int32_t kCapacity = 4;
  struct Entry {
    KtRenderTarget* target;
    Kt2Texture* texture;
    const void* view;  // the target's view wrapper the item holds
  };
  static void _Drop(Entry& entry);

  Entry entries_[kCapacity] = {};
  int32_t next_ = 0;
};
