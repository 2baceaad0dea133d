#pragma once
// A fake of the resource layer's side of package loading
// (files/package_jobs.h). It builds stand-ins, never dereferenced: resource
// file n of the eight it hands out in turn, and the animation item of an
// entry's first byte; notes each resource file's blocks ("16:1 24:2 null":
// size and first byte, or null) and counts the releases.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "files/package_jobs.h"

class FakePackageResourceService : public IPackageResourceService {
 public:
  bool BuildsResources() override { return true; }
  bool BuildResourceFile(Kt2ResourceFile** slot, uint8_t* data, int32_t size, uint8_t* srdi, int32_t srdiSize,
                         uint8_t* srdv, int32_t srdvSize) override {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(Describe(data, size) + " " + Describe(srdi, srdiSize) + " " + Describe(srdv, srdvSize));
    if (fail_next) return false;
    *slot = reinterpret_cast<Kt2ResourceFile*>(&files_[built++ % 8]);
    return true;
  }
  Kt2ModelAnimationData* BuildAnimation(uint8_t* data, int32_t /*size*/) override { return Animation(data[0]); }
  void ReleaseResourceFile(Kt2ResourceFile* /*file*/) override { ++released_files; }
  void ReleaseAnimation(Kt2ModelAnimationData* /*animation*/) override { ++released_animations; }

  // The animation item of an entry whose first byte is `byte`.
  Kt2ModelAnimationData* Animation(uint8_t byte) { return reinterpret_cast<Kt2ModelAnimationData*>(&animations_[byte % 8]); }

  std::mutex lock;  // over `calls` and `built` (the jobs run on the workers)
  std::vector<std::string> calls;
  int built = 0;
  int released_files = 0;
  int released_animations = 0;
  bool fail_next = false;

 private:
  static std::string Describe(const uint8_t* data, int32_t size) {
    return data != nullptr ? std::to_string(size) + ":" + std::to_string(data[0]) : "null";
  }

  alignas(16) char files_[8] = {};
  alignas(16) char animations_[8] = {};
};
