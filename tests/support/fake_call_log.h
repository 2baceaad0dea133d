#pragma once
// What the fakes of tests/support record: one line per call. A fake keeps its
// lines itself unless a test routes them into a trace of its own (several
// fakes into one, to check the order of a frame's steps).
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct KtRenderTarget;

class FakeCallLog {
 public:
  // Where the lines go instead of Calls(); may be called from any thread.
  std::function<void(const std::string& line)> sink;

  void Note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (sink) return sink(text);
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.emplace_back(text);
  }
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Distinct addresses that stand for render targets in the fakes; never dereferenced.
struct FakeTargets {
  char color, depth, frame, final_target, capture[4];
};
inline FakeTargets g_fake_targets;

template <class T>
KtRenderTarget* AsFakeTarget(T* tag) {
  return reinterpret_cast<KtRenderTarget*>(tag);
}
inline KtRenderTarget* FakeColorTarget() { return AsFakeTarget(&g_fake_targets.color); }
inline KtRenderTarget* FakeDepthTarget() { return AsFakeTarget(&g_fake_targets.depth); }
inline KtRenderTarget* FakeFrameTarget() { return AsFakeTarget(&g_fake_targets.frame); }
inline KtRenderTarget* FakeFinalTarget() { return AsFakeTarget(&g_fake_targets.final_target); }
inline KtRenderTarget* FakeCaptureTarget(int32_t index) { return AsFakeTarget(&g_fake_targets.capture[index & 3]); }

// The name the fakes write for a target: "color", "depth", "frame", "final",
// "capture0".."capture3", "null", or "?" for an address of someone else's.
inline const char* FakeTargetName(KtRenderTarget* target) {
  if (target == nullptr) return "null";
  if (target == FakeColorTarget()) return "color";
  if (target == FakeDepthTarget()) return "depth";
  if (target == FakeFrameTarget()) return "frame";
  if (target == FakeFinalTarget()) return "final";
  static const char* const kCaptures[4] = {"capture0", "capture1", "capture2", "capture3"};
  for (int32_t i = 0; i < 4; ++i)
    if (target == FakeCaptureTarget(i)) return kCaptures[i];
  return "?";
}
