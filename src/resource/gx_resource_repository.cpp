#include "resource/gx_resource_repository.h"

#include <cstring>
#include <new>

#include "kernel/string_hash.h"

namespace GX {

GX_RUNTIME_CLASS_DEFINE(ResCap, "ResCap", nullptr);
GX_RUNTIME_CLASS_DEFINE(ResRep, "ResRep", ResCap::StaticRuntimeClass());
GX_RUNTIME_CLASS_DEFINE(ResourceManager, "ResourceManager", ResRep::StaticRuntimeClass());

namespace {
// New repositories made along a path.
constexpr uint32_t kPathRepositoryBuckets = 31;
}  // namespace

// ---- ResCap

ResCap::ResCap(const char* name) : hash_(KtStringHash(name)) {}

ResCap::ResCap(uint32_t hash) : hash_(hash) {}

ResCap::~ResCap() = default;

void ResCap::OnLastRelease() {
  if (owner_ != nullptr) ResRep::Detach(owner_, this);
  delete this;
}

GxRuntimeClass* ResCap::GetRuntimeClass() const { return StaticRuntimeClass(); }

ResRep* ResCap::GetRoot() const {
  ResRep* root = owner_;
  if (root == nullptr) return nullptr;
  while (root->owner_ != nullptr) root = root->owner_;
  return root;
}

// ---- ResRep

ResRep::ResRep(uint32_t capacity) : ResCap(uint32_t{0}) { _Init(capacity); }

ResRep::ResRep(const char* name, uint32_t capacity) : ResCap(name) { _Init(capacity); }

ResRep::ResRep(uint32_t hash, uint32_t capacity) : ResCap(hash) { _Init(capacity); }

void ResRep::_Init(uint32_t capacity) {
  // A table of no buckets would leave nothing to take the hash modulo.
  if (capacity == 0) capacity = 1;
  buckets_ = new (std::nothrow) ResCap*[capacity]();
  bucket_count_ = buckets_ != nullptr ? capacity : 0;
}

ResRep::~ResRep() {
  // Children outliving their repository must not keep a link into freed memory.
  for (uint32_t i = 0; i < bucket_count_; ++i) {
    for (ResCap* child = buckets_[i]; child != nullptr;) {
      ResCap* next = child->bucket_next_;
      child->owner_ = nullptr;
      child->bucket_next_ = nullptr;
      child = next;
    }
  }
  delete[] buckets_;
}

GxRuntimeClass* ResRep::GetRuntimeClass() const { return StaticRuntimeClass(); }

ResCap* ResRep::Find(uint32_t hash) const {
  if (bucket_count_ == 0) return nullptr;
  for (ResCap* capsule = buckets_[hash % bucket_count_]; capsule != nullptr; capsule = capsule->bucket_next_) {
    if (capsule->hash_ == hash) return capsule;
  }
  return nullptr;
}

ResRep* ResRep::FindRepository(uint32_t hash) const { return Cast(Find(hash)); }

ResRep* ResRep::Cast(ResCap* capsule) {
  if (capsule == nullptr || !capsule->IsKindOf(ResRep::StaticRuntimeClass())) return nullptr;
  return static_cast<ResRep*>(capsule);
}

ResCap* ResRep::Attach(ResRep* repository, ResCap* capsule) {
  if (capsule == nullptr || capsule->owner_ != nullptr) return capsule;
  // Without a repository or its buckets there is nowhere to link: the caller keeps the capsule.
  if (repository == nullptr || repository->bucket_count_ == 0 || capsule == repository) return capsule;
  ResCap* held = repository->Find(capsule->hash_);
  if (held != nullptr) {
    // The newcomer is dropped, but never from under a holder: a held one goes with its last release.
    if (capsule->GetReferenceCount() <= 0) delete capsule;
    return held;
  }
  repository->AddRef();
  ++repository->child_count_;
  ResCap*& head = repository->buckets_[capsule->hash_ % repository->bucket_count_];
  capsule->bucket_next_ = head;
  head = capsule;
  capsule->owner_ = repository;
  return capsule;
}

void ResRep::Detach(ResRep* repository, ResCap* capsule) {
  if (repository == nullptr || capsule == nullptr || capsule->owner_ != repository) return;
  for (ResCap** link = &repository->buckets_[capsule->hash_ % repository->bucket_count_]; *link != nullptr;
       link = &(*link)->bucket_next_) {
    if (*link == capsule) {
      *link = capsule->bucket_next_;
      break;
    }
  }
  capsule->bucket_next_ = nullptr;
  capsule->owner_ = nullptr;
  --repository->child_count_;
  repository->Release();
}

ResCap* ResRep::FindPath(ResRep* repository, const uint32_t* path) {
  const int32_t length = GetResourcePathLength(path);
  if (length == 0) return nullptr;
  for (int32_t i = 0; i < length - 1 && repository != nullptr; ++i) repository = repository->FindRepository(path[i]);
  return repository != nullptr ? repository->Find(path[length - 1]) : nullptr;
}

ResCap* ResRep::FindPathString(ResRep* repository, const char* text) {
  uint32_t path[kResourcePathWords];
  ParseResourcePath(path, text);
  return FindPath(repository, path);
}

ResRep* ResRep::CreatePath(ResRep* repository, const uint32_t* path) {
  const int32_t length = GetResourcePathLength(path);
  if (length == 0) return nullptr;
  for (int32_t i = 0; i < length && repository != nullptr; ++i) {
    ResCap* held = repository->Find(path[i]);
    if (held != nullptr) {
      // A plain capsule in the way ends the path: it has no buckets to descend into.
      repository = Cast(held);
      continue;
    }
    ResRep* created = new (std::nothrow) ResRep(path[i], kPathRepositoryBuckets);
    if (created == nullptr) return nullptr;
    repository = Cast(Attach(repository, created));
  }
  return repository;
}

ResCap* ResRep::AttachAtPath(ResRep* repository, const uint32_t* path, ResCap* capsule) {
  if (GetResourcePathLength(path) == 0) return capsule;
  ResRep* target = CreatePath(repository, path);
  // A path that cannot be made leaves the capsule with the caller, unattached.
  if (target == nullptr) return capsule;
  return Attach(target, capsule);
}

void ResRep::DetachAtPath(ResRep* repository, const uint32_t* path, ResCap* capsule) {
  const int32_t length = GetResourcePathLength(path);
  if (length == 0) return;
  for (int32_t i = 0; i < length && repository != nullptr; ++i) repository = repository->FindRepository(path[i]);
  if (repository != nullptr) Detach(repository, capsule);
}

// ---- ResourceManager

GxRuntimeClass* ResourceManager::GetRuntimeClass() const { return StaticRuntimeClass(); }

// ---- Paths

int32_t GetResourcePathLength(const uint32_t* path) {
  if (path == nullptr) return 0;
  int32_t length = 0;
  while (length < kResourcePathMax && path[length] != 0) ++length;
  return length;
}

namespace {
// Appends the components of `text` from `count` on; returns the new count.
int32_t AppendComponents(uint32_t* path, int32_t count, const char* text) {
  if (text != nullptr) {
    const char* start = text;
    while (count < kResourcePathMax) {
      const char* slash = std::strchr(start, '/');
      const size_t length = slash != nullptr ? static_cast<size_t>(slash - start) : std::strlen(start);
      path[count++] = KtStringHash(start, length);
      if (slash == nullptr) break;
      start = slash + 1;
    }
  }
  path[count] = 0;
  return count;
}
}  // namespace

int32_t ParseResourcePath(uint32_t* path, const char* text) {
  if (path == nullptr) return 0;
  return AppendComponents(path, 0, text);
}

int32_t AppendResourcePath(uint32_t* path, const char* text) {
  if (path == nullptr) return 0;
  return AppendComponents(path, GetResourcePathLength(path), text);
}

int32_t AppendResourceHash(uint32_t* path, uint32_t hash) {
  if (path == nullptr) return 0;
  int32_t count = GetResourcePathLength(path);
  // A 0 would end the path where it stands.
  if (count < kResourcePathMax && hash != 0) path[count++] = hash;
  path[count] = 0;
  return count;
}

}  // namespace GX
