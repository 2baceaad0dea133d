// The null GPU backend: shaders, fixed-function states and input layouts.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gpu/gpu_shader_module.h"
#include "platform/gpu/null/gpu_null.h"

namespace platform {
namespace {
const char* const kVertexTypeNames[] = {"float32", "float16", "sint8",  "sint16", "sint32", "snorm8",
                                        "snorm16", "uint8",   "uint16", "uint32", "unorm8", "unorm16"};
const char* const kBlendNames[] = {
    "zero",           "one",        "src_color",      "inv_src_color", "src_alpha",    "inv_src_alpha",   "dest_alpha",
    "inv_dest_alpha", "dest_color", "inv_dest_color", "src_alpha_sat", "blend_factor", "inv_blend_factor"};
const char* const kBlendOpNames[] = {"add", "subtract", "rev_subtract", "min", "max"};
const char* const kComparisonNames[] = {"never",   "less",      "equal",         "less_equal",
                                        "greater", "not_equal", "greater_equal", "always"};
const char* const kStencilOpNames[] = {"keep", "zero", "replace", "incr_sat", "decr_sat", "invert", "incr", "decr"};

std::string ElementText(const GpuInputElementDesc& e) {
  std::string text = e.semantic + std::to_string(e.semantic_index) + ':';
  text += static_cast<size_t>(e.type) < 12 ? kVertexTypeNames[static_cast<size_t>(e.type)] : "?";
  text += 'x' + std::to_string(e.components);
  if (e.bgra) text += ":bgra";
  text += '@' + std::to_string(e.slot) + '+' + std::to_string(e.offset);
  if (e.per_instance) text += ":instance" + std::to_string(e.instance_step);
  return text;
}
}  // namespace

GpuPtr<GpuPixelShader> NullDevice::CreatePixelShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) {
    trace_.Add("CreatePixelShader refused: no byte code");
    return nullptr;
  }
  trace_.AddF("CreatePixelShader %zu bytes", size);
  return GpuPtr<GpuPixelShader>::Adopt(new NullNamed<GpuPixelShader>(NextName(kPixelShader), byte_code, size, this));
}

GpuPtr<GpuVertexShader> NullDevice::CreateVertexShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) {
    trace_.Add("CreateVertexShader refused: no byte code");
    return nullptr;
  }
  trace_.AddF("CreateVertexShader %zu bytes", size);
  return GpuPtr<GpuVertexShader>::Adopt(new NullNamed<GpuVertexShader>(NextName(kVertexShader), byte_code, size, this));
}

GpuPtr<GpuComputeShader> NullDevice::CreateComputeShader(const void* byte_code, size_t size) {
  if (byte_code == nullptr || size == 0) {
    trace_.Add("CreateComputeShader refused: no byte code");
    return nullptr;
  }
  auto* shader = new NullNamed<GpuComputeShader>(NextName(kComputeShader), byte_code, size, this);
  trace_.AddF("CreateComputeShader %s %zu bytes", shader->trace_name().c_str(), size);
  return GpuPtr<GpuComputeShader>::Adopt(shader);
}

// Recorded like Direct3D's: the entries are checked, the byte code is kept as
// it is (nothing runs it here).
GpuPtr<GpuGeometryShader> NullDevice::CreateGeometryShaderWithStreamOutput(
    const void* byte_code, size_t size, const GpuStreamOutputEntry* entries, uint32_t entry_count,
    const uint32_t* strides, uint32_t stride_count, uint32_t rasterized_stream) {
  const char* problem = byte_code == nullptr || size == 0 ? "no byte code"
                        : stride_count > kGpuStreamOutputSlots ? "strides"
                                                               : GpuValidateStreamOutputEntries(entries, entry_count);
  if (problem != nullptr) {
    trace_.AddF("CreateGeometryShaderWithStreamOutput refused: %s", problem);
    return nullptr;
  }
  std::string outputs;
  for (uint32_t i = 0; i < entry_count; ++i)
    outputs += " " + entries[i].semantic + std::to_string(entries[i].semantic_index);
  std::vector<uint32_t> stride_list;
  if (strides != nullptr) stride_list.assign(strides, strides + stride_count);
  auto* shader = new NullNamed<GpuGeometryShader>(NextName(kGeometryShader), byte_code, size, this,
                                                  std::vector<GpuStreamOutputEntry>(entries, entries + entry_count),
                                                  std::move(stride_list), rasterized_stream);
  trace_.AddF("CreateGeometryShaderWithStreamOutput %s %zu bytes%s", shader->trace_name().c_str(), size,
              outputs.c_str());
  return GpuPtr<GpuGeometryShader>::Adopt(shader);
}

GpuPtr<GpuInputLayout> NullDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                                     const void* byte_code, size_t size) {
  uint32_t bad = 0;
  if (const char* problem = GpuValidateInputElements(elements, count, &bad)) {
    const std::string element = elements != nullptr && bad < count ? " " + ElementText(elements[bad]) : "";
    trace_.AddF("CreateInputLayout refused: element %u%s: %s", bad, element.c_str(), problem);
    return nullptr;
  }
  // Matched like Direct3D: every input the vertex shader reads needs an element.
  std::vector<GpuShaderInput> inputs;
  std::string error;
  if (!GpuReadShaderInputs(byte_code, size, &inputs, &error)) {
    trace_.AddF("CreateInputLayout refused: shader: %s", error.c_str());
    return nullptr;
  }
  if (const GpuShaderInput* missing = GpuFindUnmatchedInput(elements, count, inputs)) {
    trace_.AddF("CreateInputLayout refused: the shader reads %s%u and no element gives it", missing->semantic.c_str(),
                missing->semantic_index);
    return nullptr;
  }
  auto* layout =
      new NullInputLayout(std::vector<GpuInputElementDesc>(elements, elements + count), NextName(kInputLayout));
  if (trace_.enabled()) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i) text += ' ' + ElementText(elements[i]);
    trace_.AddF("CreateInputLayout %s%s", layout->trace_name().c_str(), text.c_str());
  }
  return GpuPtr<GpuInputLayout>::Adopt(layout);
}

GpuPtr<GpuBlendState> NullDevice::CreateBlendState(const GpuBlendDesc& desc) {
  if (const char* problem = GpuValidateBlendDesc(desc)) {
    trace_.AddF("CreateBlendState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuBlendState>(NextName(kBlend), desc);
  const GpuRenderTargetBlendDesc& t = desc.target[0];
  if (t.enable) {
    trace_.AddF("CreateBlendState %s on %s %s %s %s %s %s mask %u%s%s", state->trace_name().c_str(),
                kBlendNames[int(t.src)], kBlendNames[int(t.dest)], kBlendOpNames[int(t.op)],
                kBlendNames[int(t.src_alpha)], kBlendNames[int(t.dest_alpha)], kBlendOpNames[int(t.op_alpha)],
                t.write_mask, desc.alpha_to_coverage ? " a2c" : "", desc.independent_blend ? " independent" : "");
  } else {
    trace_.AddF("CreateBlendState %s off mask %u%s%s", state->trace_name().c_str(), t.write_mask,
                desc.alpha_to_coverage ? " a2c" : "", desc.independent_blend ? " independent" : "");
  }
  return GpuPtr<GpuBlendState>::Adopt(state);
}

GpuPtr<GpuDepthStencilState> NullDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc) {
  if (const char* problem = GpuValidateDepthStencilDesc(desc)) {
    trace_.AddF("CreateDepthStencilState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuDepthStencilState>(NextName(kDepthStencil), desc);
  if (trace_.enabled()) {
    std::string text = desc.depth_enable ? std::string(kComparisonNames[int(desc.depth_func)]) : "off";
    text += desc.depth_write ? " write" : " nowrite";
    if (desc.stencil_enable) {
      char masks[32];
      std::snprintf(masks, sizeof(masks), " stencil %x %x", desc.stencil_read_mask, desc.stencil_write_mask);
      text += masks;
      for (const GpuStencilFaceDesc* f : {&desc.front, &desc.back}) {
        text += ' ';
        text += kComparisonNames[int(f->func)];
        for (GpuStencilOp op : {f->fail, f->depth_fail, f->pass}) (text += ' ') += kStencilOpNames[int(op)];
      }
    }
    trace_.AddF("CreateDepthStencilState %s %s", state->trace_name().c_str(), text.c_str());
  }
  return GpuPtr<GpuDepthStencilState>::Adopt(state);
}

GpuPtr<GpuRasterizerState> NullDevice::CreateRasterizerState(const GpuRasterizerDesc& desc) {
  if (const char* problem = GpuValidateRasterizerDesc(desc)) {
    trace_.AddF("CreateRasterizerState refused: %s", problem);
    return nullptr;
  }
  auto* state = new NullNamed<GpuRasterizerState>(NextName(kRasterizer), desc);
  static const char* const kCull[] = {"none", "front", "back"};
  trace_.AddF("CreateRasterizerState %s %s %s %s bias %d %g %g%s%s%s%s", state->trace_name().c_str(),
              desc.fill == GpuFillMode::kWireframe ? "wireframe" : "solid", kCull[int(desc.cull)],
              desc.front_counter_clockwise ? "ccw" : "cw", desc.depth_bias, desc.depth_bias_clamp,
              desc.slope_scaled_depth_bias, desc.depth_clip ? "" : " noclip", desc.scissor ? " scissor" : "",
              desc.multisample ? " multisample" : "", desc.antialiased_line ? " aaline" : "");
  return GpuPtr<GpuRasterizerState>::Adopt(state);
}

}  // namespace platform
