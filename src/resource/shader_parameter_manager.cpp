#include "resource/shader_parameter_manager.h"

#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {
constexpr const char* kInvalidName = "shader parameter invalid";
}  // namespace

KtShaderParameterManager::KtShaderParameterManager() : entries_{} {
  entries_[0] = {kInvalidName, KtStringHash(kInvalidName)};
  count_ = 1;
}

KtShaderParameterManager::~KtShaderParameterManager() = default;

KtShaderParameterManager* KtShaderParameterManager::GetInstance() {
  static KtShaderParameterManager instance;
  return &instance;
}

int32_t KtShaderParameterManager::GetIndex(const char* name) {
  if (name == nullptr) return 0;
  const uint32_t hash = KtStringHash(name);
  std::lock_guard<std::mutex> lock(lock_);
  // Entries past 0 have hashes of their own (a hash found is never added
  // again), so the first place holding the hash is its one entry.
  uint32_t place = hash & (kPlaces - 1);
  for (; places_[place] != 0; place = (place + 1) & (kPlaces - 1))
    if (entries_[places_[place]].name_hash == hash) return places_[place];
  // A full registry answers "no parameter" rather than writing past its table
  // (the render states' constant tables are sized from it as well).
  if (count_ >= kCapacity) {
    KtLog(KtLogLevel::kWarning, "shader parameter registry is full (%d names): \"%s\" gets index 0", kCapacity - 1,
          name);
    return 0;
  }
  entries_[count_] = {name, hash};
  places_[place] = int16_t(count_);
  return count_++;
}

int32_t KtShaderParameterManager::GetCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return count_;
}

const KtShaderParameterManager::Entry* KtShaderParameterManager::GetEntry(int32_t index) const {
  std::lock_guard<std::mutex> lock(lock_);
  return index >= 0 && index < count_ ? &entries_[index] : nullptr;
}
