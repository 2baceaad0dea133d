#pragma once
// How the drawing calls are written into the null backend's call record. The
// null immediate context and the deferred context both trace a call with
// GpuTraceCall(trace, context name, call name, the call's arguments...), so a
// call recorded on a deferred context and the same call made directly give
// the same line (only the context name differs). Each argument adds a space
// and its text: numbers in decimal (floats as %g), objects by trace name,
// enums by a short name. Nothing is formatted while the record is off.
// Not for code outside the GPU layer.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/gpu_objects.h"

namespace platform {

// Objects the null backend makes carry their record name ("vs1", "blend2").
// Kept beside GpuObject (not in it) so other backends pay nothing.
class GpuTraceNamed {
 public:
  explicit GpuTraceNamed(std::string name) : trace_name_(std::move(name)) {}
  virtual ~GpuTraceNamed() = default;
  const std::string& trace_name() const { return trace_name_; }

 private:
  std::string trace_name_;
};

// The record name of an object: "null" for none, a buffer's name (else
// "buffer<size>"), a view's texture or buffer, the name the null backend gave
// it, else "object". Tests use it to build the lines they expect.
std::string GpuTraceName(const GpuBuffer* buffer);
std::string GpuTraceName(const GpuObject* object);
const char* GpuTopologyName(GpuTopology topology);
const char* GpuMapModeName(GpuMapMode mode);
const char* GpuUsageName(GpuUsage usage);

// Array arguments: `count` entries, of which at most `shown` are written
// (entries past the last binding slot are ignored by the call, so not shown).
template <class T>
struct GpuTraceList {
  uint32_t count;
  T* const* items;
  uint32_t shown;
};
struct GpuTraceVertexBuffers {
  uint32_t count;
  GpuBuffer* const* buffers;
  const uint32_t* strides;
  const uint32_t* offsets;
};
// Stream-output targets: buffer/offset each.
struct GpuTraceStreamTargets {
  uint32_t count;
  GpuBuffer* const* buffers;
  const uint32_t* offsets;
};
struct GpuTraceViewports {
  uint32_t count;
  const GpuViewport* viewports;
};
struct GpuTraceRects {
  uint32_t count;
  const GpuRect* rects;
};
struct GpuTraceColor {
  const float* rgba;  // null: 1 1 1 1
};
struct GpuTraceHex {
  uint32_t value;
};
struct GpuTraceRect {
  const GpuRect* rect;  // null: "all"
};

void GpuAppendTraceArg(std::string& line, uint32_t value);
void GpuAppendTraceArg(std::string& line, int32_t value);
void GpuAppendTraceArg(std::string& line, float value);
// Empty text adds nothing (no space either): for an optional " refused".
void GpuAppendTraceArg(std::string& line, const char* text);
void GpuAppendTraceArg(std::string& line, const GpuBuffer* buffer);
void GpuAppendTraceArg(std::string& line, const GpuTexture2D* texture);
void GpuAppendTraceArg(std::string& line, const GpuObject* object);
void GpuAppendTraceArg(std::string& line, GpuTopology topology);
void GpuAppendTraceArg(std::string& line, GpuIndexFormat format);
void GpuAppendTraceArg(std::string& line, GpuMapMode mode);
void GpuAppendTraceArg(std::string& line, const GpuTraceVertexBuffers& list);
void GpuAppendTraceArg(std::string& line, const GpuTraceViewports& list);
void GpuAppendTraceArg(std::string& line, const GpuTraceStreamTargets& list);
void GpuAppendTraceArg(std::string& line, const GpuTraceRects& list);
void GpuAppendTraceArg(std::string& line, const GpuTraceColor& color);
void GpuAppendTraceArg(std::string& line, const GpuTraceHex& hex);
void GpuAppendTraceArg(std::string& line, const GpuTraceRect& rect);
template <class T>
void GpuAppendTraceArg(std::string& line, const GpuTraceList<T>& list) {
  for (uint32_t i = 0; i < list.count && i < list.shown; ++i)
    GpuAppendTraceArg(line, static_cast<const GpuObject*>(list.items ? list.items[i] : nullptr));
}
// Typed pointers that are objects go by their object name (buffers and textures have their own).
template <class T>
void GpuAppendTraceArg(std::string& line, T* object) {
  if constexpr (std::is_base_of_v<GpuBuffer, T>) {
    GpuAppendTraceArg(line, static_cast<const GpuBuffer*>(object));
  } else if constexpr (std::is_base_of_v<GpuTexture2D, T>) {
    GpuAppendTraceArg(line, static_cast<const GpuTexture2D*>(object));
  } else {
    GpuAppendTraceArg(line, static_cast<const GpuObject*>(object));
  }
}

// The line itself, out of line: the check below stays in the caller, where a
// call with the record off costs a load and a branch instead of a call.
template <class... Args>
[[gnu::noinline]] void GpuTraceCallLine(GpuCallTrace* trace, const std::string& context, const char* call,
                                        const Args&... args) {
  std::string line;
  line.reserve(96);
  line += context;
  line += '.';
  line += call;
  (GpuAppendTraceArg(line, args), ...);
  trace->Add(std::move(line));
}

template <class... Args>
inline void GpuTraceCall(GpuCallTrace* trace, const std::string& context, const char* call, const Args&... args) {
  if (trace != nullptr && trace->enabled()) GpuTraceCallLine(trace, context, call, args...);
}

}  // namespace platform
