#pragma once
// Texture items over render targets, so that the sea's targets and the
// scene's colour target bind in texture slots like any texture (the draw
// code reads texture items). Each item holds the target's texture and view by
// reference; one made again (a resized target has new views) replaces the
// old, which goes to the deferred release with every item the cache gives up.
// Window thread.
#include <cstdint>

class Kt2Texture;
struct KtRenderTarget;

class MapSeaTargetTextures {
 public:
  MapSeaTargetTextures() = default;
  ~MapSeaTargetTextures() { Clear(); }
  MapSeaTargetTextures(const MapSeaTargetTextures&) = delete;
  MapSeaTargetTextures& operator=(const MapSeaTargetTextures&) = delete;

  // The item showing `target`'s current view; null for a null target or one
  // without a shader-resource view.
  Kt2Texture* Get(KtRenderTarget* target);
  void Clear();
  int32_t GetCount() const;

 private:
  static constexpr int32_t kCapacity = 8;  // the sea's four targets, sources and a given refraction
  struct Entry {
    KtRenderTarget* target;
    Kt2Texture* texture;
    const void* view;  // the target's view wrapper the item holds
  };
  void _Drop(Entry& entry);

  Entry entries_[kCapacity] = {};
  int32_t next_ = 0;  // the entry a full cache gives up next
};
