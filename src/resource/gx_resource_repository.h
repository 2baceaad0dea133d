#pragma once
// Resource capsules and repositories: a capsule is a reference-counted handle to
// one resource named by a 32-bit name hash; a repository is a capsule that holds
// other capsules in hash buckets, so repositories nest into a tree that is
// searched by paths of up to three name hashes.
#include <cstdint>

#include "resource/gx_reference_count_object.h"
#include "resource/gx_runtime_class.h"

namespace GX {

class ResRep;

// Up to three name hashes followed by 0.
constexpr int32_t kResourcePathMax = 3;
constexpr int32_t kResourcePathWords = kResourcePathMax + 1;

class ResCap : public GxReferenceCountObject {
  GX_RUNTIME_CLASS_DECLARE(ResCap);

 public:
  // The hash of the name (a null name hashes to 0).
  explicit ResCap(const char* name);
  explicit ResCap(uint32_t hash);
  ~ResCap() override;

  // Detaches from the owner, then deletes the capsule.
  void OnLastRelease() override;
  virtual GxRuntimeClass* GetRuntimeClass() const;

  uint32_t GetHash() const { return hash_; }
  ResRep* GetOwner() const { return owner_; }
  // The topmost repository above the capsule; null without an owner.
  ResRep* GetRoot() const;
  int32_t IsKindOf(const GxRuntimeClass* target) const { return GxIsKindOf(GetRuntimeClass(), target); }

 private:
  friend class ResRep;
  uint32_t hash_;
  ResRep* owner_ = nullptr;
  ResCap* bucket_next_ = nullptr;
};

class ResRep : public ResCap {
  GX_RUNTIME_CLASS_DECLARE(ResRep);

 public:
  // A repository of `capacity` buckets named by hash 0, a name, or a hash.
  explicit ResRep(uint32_t capacity);
  ResRep(const char* name, uint32_t capacity);
  ResRep(uint32_t hash, uint32_t capacity);
  // Frees the buckets. Children are not released; they are only cut loose.
  ~ResRep() override;

  GxRuntimeClass* GetRuntimeClass() const override;

  // The first capsule of the hash's bucket with that hash; null if none.
  ResCap* Find(uint32_t hash) const;
  // Find, but only a repository.
  ResRep* FindRepository(uint32_t hash) const;
  uint32_t GetBucketCount() const { return bucket_count_; }
  int32_t GetChildCount() const { return child_count_; }

  // The capsule that ends up in the repository: a capsule that already has an owner
  // comes back unchanged; one whose hash is already held is deleted when nobody holds
  // it and the held one comes back; otherwise it is linked in and the repository takes
  // one reference on itself for it. The capsule's own count does not change.
  static ResCap* Attach(ResRep* repository, ResCap* capsule);
  // Only when the repository owns the capsule: unlinks it and drops the repository's
  // reference for it (which may delete the repository).
  static void Detach(ResRep* repository, ResCap* capsule);
  // The capsule when it is a repository or a descendant class, else null.
  static ResRep* Cast(ResCap* capsule);

  // The capsule at the path: repositories for all components but the last, a capsule
  // of any class for the last. Null for an empty path or a missing step.
  static ResCap* FindPath(ResRep* repository, const uint32_t* path);
  static ResCap* FindPathString(ResRep* repository, const char* text);
  // The repository at the path, creating missing steps as repositories of 31 buckets.
  // Null for an empty path, or when a step is held by a capsule that is not a repository.
  static ResRep* CreatePath(ResRep* repository, const uint32_t* path);
  // An empty path gives the capsule back unattached.
  static ResCap* AttachAtPath(ResRep* repository, const uint32_t* path, ResCap* capsule);
  static void DetachAtPath(ResRep* repository, const uint32_t* path, ResCap* capsule);

 private:
  void _Init(uint32_t capacity);

  ResCap** buckets_ = nullptr;
  uint32_t bucket_count_ = 0;
  int32_t child_count_ = 0;
};

// The top of the tree.
class ResourceManager : public ResRep {
  GX_RUNTIME_CLASS_DECLARE(ResourceManager);

 public:
  explicit ResourceManager(uint32_t capacity) : ResRep(capacity) {}
  GxRuntimeClass* GetRuntimeClass() const override;
};

// Splits the text at '/' into at most three hashed components; the rest of the text
// after the third component is ignored. Always writes the terminating 0. Returns
// the component count (a null text gives none).
int32_t ParseResourcePath(uint32_t* path, const char* text);
// Appends the text's components after the path's own, up to three in all; returns the count.
int32_t AppendResourcePath(uint32_t* path, const char* text);
// Appends one hash when fewer than three are present (0 is never appended); returns the count.
int32_t AppendResourceHash(uint32_t* path, uint32_t hash);
// The number of components before the terminating 0 (at most three).
int32_t GetResourcePathLength(const uint32_t* path);

}  // namespace GX
