#include <algorithm>
#include <cstdint>

#include "platform/window.h"

namespace platform {
namespace {

int64_t OverlapArea(const Rect& a, const Rect& b) {
  const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
  const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Moves [low, low + size) into [first, last) by the least distance; size <= last - first.
int32_t Into(int32_t low, int32_t size, int32_t first, int32_t last) {
  if (low < first) return first;
  if (int64_t(low) + size > last) return last - size;
  return low;
}

}  // namespace

Rect FitWindowToOutputs(const Rect& frame, const std::vector<Rect>& outputs) {
  const Rect* best = nullptr;
  int64_t best_area = 0;
  const Rect* first = nullptr;
  for (const Rect& output : outputs) {
    if (output.Width() <= 0 || output.Height() <= 0) continue;
    if (first == nullptr) first = &output;
    if (Inside(frame, output)) return frame;
    const int64_t area = OverlapArea(frame, output);
    if (area > best_area) {
      best = &output;
      best_area = area;
    }
  }
  if (first == nullptr) return frame;
  const Rect& output = best != nullptr ? *best : *first;
  const int32_t width = std::clamp(frame.Width(), 1, output.Width());
  const int32_t height = std::clamp(frame.Height(), 1, output.Height());
  int32_t left = 0, top = 0;
  if (best != nullptr) {
    left = Into(frame.left, width, output.left, output.right);
    top = Into(frame.top, height, output.top, output.bottom);
  } else {
    left = output.left + (output.Width() - width) / 2;
    top = output.top + (output.Height() - height) / 2;
  }
  return Rect{left, top, left + width, top + height};
}

}  // namespace platform
