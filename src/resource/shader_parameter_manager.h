#pragma once
// The registry of shader parameter names: each name gets a small index, found
// again by the name's hash. Index 0 stands for no parameter. The registry keeps
// the caller's name pointer, not a copy: names must outlive it (they are
// string literals and names inside loaded shader data).
#include <cstdint>
#include <mutex>

class KtShaderParameterManager {
 public:
  static constexpr int32_t kCapacity = 1024;
  struct Entry {
    const char* name;
    uint32_t name_hash;
  };

  KtShaderParameterManager();
  virtual ~KtShaderParameterManager();
  KtShaderParameterManager(const KtShaderParameterManager&) = delete;
  KtShaderParameterManager& operator=(const KtShaderParameterManager&) = delete;

  // The one registry, built on first use.
  static KtShaderParameterManager* GetInstance();

  // The index of `name`, added when new (at index count); names are told apart
  // by their hash only. 0 for a null name, and (with a log line) for a new name
  // once all 1023 entries are taken.
  int32_t GetIndex(const char* name);
  int32_t GetCount() const;
  // Null past the count.
  const Entry* GetEntry(int32_t index) const;

 private:
  mutable std::mutex lock_;  // loading threads register the names of their shaders
  Entry entries_[kCapacity];
  int32_t count_ = 0;
  // The entries past 0 by their hash (open addressing, 0 for an empty place):
  // every draw asks for several names, which a walk of the table made cost
  // a look at each entry.
  static constexpr uint32_t kPlaces = 2 * kCapacity;
  int16_t places_[kPlaces] = {};
};
