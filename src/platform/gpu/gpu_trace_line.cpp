// The text of the drawing calls' trace lines (see gpu_trace_line.h).
#include "platform/gpu/gpu_trace_line.h"

#include <charconv>
#include <cstdio>

namespace platform {

namespace {

void AppendNumber(std::string& line, int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  line += ' ';
  line.append(buffer, result.ptr);
}

void AppendFloat(std::string& line, float value) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof(buffer), " %g", static_cast<double>(value));
  if (n > 0) line.append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

}  // namespace

std::string GpuTraceName(const GpuBuffer* buffer) {
  if (buffer == nullptr) return "null";
  if (!buffer->desc().name.empty()) return buffer->desc().name;
  return "buffer" + std::to_string(buffer->desc().size);
}

std::string GpuTraceName(const GpuObject* object) {
  if (object == nullptr) return "null";
  if (auto* named = dynamic_cast<const GpuTraceNamed*>(object)) return named->trace_name();
  if (auto* buffer = dynamic_cast<const GpuBuffer*>(object)) return GpuTraceName(buffer);
  if (auto* texture = dynamic_cast<const GpuTexture2D*>(object)) return GpuTraceName(texture);
  if (auto* view = dynamic_cast<const GpuShaderResourceView*>(object))
    return view->buffer() ? GpuTraceName(view->buffer()) : GpuTraceName(view->texture());
  if (auto* view = dynamic_cast<const GpuRenderTargetView*>(object)) return GpuTraceName(view->texture());
  if (auto* view = dynamic_cast<const GpuDepthStencilView*>(object)) return GpuTraceName(view->texture());
  if (auto* view = dynamic_cast<const GpuUnorderedAccessView*>(object)) return GpuTraceName(view->buffer());
  if (dynamic_cast<const GpuSamplerState*>(object) != nullptr) return "sampler";
  return "object";
}

const char* GpuTopologyName(GpuTopology topology) {
  static const char* const kNames[] = {"undefined",  "point_list",    "line_list",
                                       "line_strip", "triangle_list", "triangle_strip"};
  size_t i = static_cast<size_t>(topology);
  return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

const char* GpuMapModeName(GpuMapMode mode) {
  static const char* const kNames[] = {"read", "write", "read_write", "write_discard", "write_no_overwrite"};
  size_t i = static_cast<size_t>(mode);
  return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

const char* GpuUsageName(GpuUsage usage) {
  static const char* const kNames[] = {"default", "staging", "dynamic", "immutable"};
  size_t i = static_cast<size_t>(usage);
  return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

void GpuAppendTraceArg(std::string& line, uint32_t value) { AppendNumber(line, value); }
void GpuAppendTraceArg(std::string& line, int32_t value) { AppendNumber(line, value); }
void GpuAppendTraceArg(std::string& line, float value) { AppendFloat(line, value); }

void GpuAppendTraceArg(std::string& line, const char* text) {
  if (text == nullptr || *text == 0) return;
  line += ' ';
  line += text;
}

void GpuAppendTraceArg(std::string& line, const GpuBuffer* buffer) {
  line += ' ';
  line += GpuTraceName(buffer);
}

void GpuAppendTraceArg(std::string& line, const GpuTexture2D* texture) {
  line += ' ';
  line += GpuTraceName(texture);
}

void GpuAppendTraceArg(std::string& line, const GpuObject* object) {
  line += ' ';
  line += GpuTraceName(object);
}

void GpuAppendTraceArg(std::string& line, GpuTopology topology) { GpuAppendTraceArg(line, GpuTopologyName(topology)); }

void GpuAppendTraceArg(std::string& line, GpuIndexFormat format) {
  GpuAppendTraceArg(line, format == GpuIndexFormat::kUint32 ? "uint32" : "uint16");
}

void GpuAppendTraceArg(std::string& line, GpuMapMode mode) { GpuAppendTraceArg(line, GpuMapModeName(mode)); }

void GpuAppendTraceArg(std::string& line, const GpuTraceVertexBuffers& list) {
  for (uint32_t i = 0; i < list.count && i < kGpuVertexBufferSlots; ++i) {
    GpuAppendTraceArg(line, list.buffers ? list.buffers[i] : nullptr);
    line += '/';
    line += std::to_string(list.strides ? list.strides[i] : 0);
    line += '/';
    line += std::to_string(list.offsets ? list.offsets[i] : 0);
  }
}

void GpuAppendTraceArg(std::string& line, const GpuTraceStreamTargets& list) {
  for (uint32_t i = 0; i < list.count && i < kGpuStreamOutputSlots; ++i) {
    GpuAppendTraceArg(line, list.buffers ? list.buffers[i] : nullptr);
    line += '/';
    line += std::to_string(list.offsets ? list.offsets[i] : 0);
  }
}

void GpuAppendTraceArg(std::string& line, const GpuTraceViewports& list) {
  for (uint32_t i = 0; list.viewports && i < list.count && i < kGpuViewportSlots; ++i) {
    const GpuViewport& v = list.viewports[i];
    for (float f : {v.x, v.y, v.width, v.height, v.min_depth, v.max_depth}) AppendFloat(line, f);
  }
}

void GpuAppendTraceArg(std::string& line, const GpuTraceRects& list) {
  for (uint32_t i = 0; list.rects && i < list.count && i < kGpuViewportSlots; ++i) {
    const GpuRect& r = list.rects[i];
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) AppendNumber(line, v);
  }
}

void GpuAppendTraceArg(std::string& line, const GpuTraceColor& color) {
  static const float kOnes[4] = {1, 1, 1, 1};
  const float* c = color.rgba ? color.rgba : kOnes;
  for (int i = 0; i < 4; ++i) AppendFloat(line, c[i]);
}

void GpuAppendTraceArg(std::string& line, const GpuTraceHex& hex) {
  char buffer[16];
  int n = std::snprintf(buffer, sizeof(buffer), " %x", hex.value);
  if (n > 0) line.append(buffer, static_cast<size_t>(n));
}

void GpuAppendTraceArg(std::string& line, const GpuTraceRect& rect) {
  if (rect.rect == nullptr) {
    GpuAppendTraceArg(line, "all");
    return;
  }
  for (int32_t v : {rect.rect->left, rect.rect->top, rect.rect->right, rect.rect->bottom}) AppendNumber(line, v);
}

}  // namespace platform
