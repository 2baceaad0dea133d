#pragma once
// Fakes of the services the graphics core asks of the resource layer: the
// render state's shader constants (graphics/render_state.h) and the draw
// executor's shader, texture and buffer lookups (graphics/draw_execution.h).
// The render state keeps the resource layer's items untyped; in these tests
// they are the items below, which the fakes read back.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/render_state.h"
#include "platform/gpu/gpu_objects.h"

// A shader item: device shaders, a constant buffer and its constants. Constant
// i has the registry index indexes[i]; constants 0 and 1 go to offsets[i] with
// sizes[i], and constant 1 has `default_value`.
struct FakeShaderItem {
  platform::GpuPtr<platform::GpuVertexShader> vs{};
  platform::GpuPtr<platform::GpuPixelShader> ps{};
  const uint8_t* byte_code = nullptr;
  size_t byte_code_size = 0;
  uint8_t shadow[128] = {};
  uint32_t shadow_size = 32;
  uint16_t offsets[2] = {0, 16};
  uint16_t sizes[2] = {16, 16};
  float default_value[4] = {9, 8, 7, 6};
  std::vector<int32_t> indexes;

  static const FakeShaderItem* Of(const Kt2Shader* shader) { return reinterpret_cast<const FakeShaderItem*>(shader); }
};

struct FakeTextureItem {
  platform::GpuPtr<platform::GpuShaderResourceView> view;
  uint32_t levels = 1;

  static const FakeTextureItem* Of(const Kt2Texture* texture) {
    return reinterpret_cast<const FakeTextureItem*>(texture);
  }
};

// A registry that gives each new name the next index from 1 (the render state
// looks up its screen parameters first, at install: they take 1-10).
class FakeShaderConstantService : public KtIShaderConstantService {
 public:
  int32_t ParameterIndex(const char* name) override {
    const auto found = names_.find(name);
    if (found != names_.end()) return found->second;
    const int32_t index = static_cast<int32_t>(names_.size()) + 1;
    names_.emplace(name, index);
    return index;
  }
  int32_t ParameterCount() override { return 64; }
  uint32_t ConstantCount(const Kt2Shader* shader) override {
    return static_cast<uint32_t>(FakeShaderItem::Of(shader)->indexes.size());
  }
  int32_t ConstantIndex(const Kt2Shader* shader, uint32_t i) override { return FakeShaderItem::Of(shader)->indexes[i]; }

 private:
  std::map<std::string, int32_t> names_;
};

// Shader and texture items are the fake items above; there are no resource
// streams or index sources.
class FakeDrawResourceService : public KtIDrawResourceService {
 public:
  platform::GpuVertexShader* VertexShader(const Kt2Shader* shader, const uint8_t** byte_code, size_t* size) override {
    *byte_code = FakeShaderItem::Of(shader)->byte_code;
    *size = FakeShaderItem::Of(shader)->byte_code_size;
    return FakeShaderItem::Of(shader)->vs.get();
  }
  platform::GpuPixelShader* PixelShader(const Kt2Shader* shader) override { return FakeShaderItem::Of(shader)->ps.get(); }
  uint8_t* ConstantShadow(const Kt2Shader* shader, uint32_t* size) override {
    auto* item = const_cast<FakeShaderItem*>(FakeShaderItem::Of(shader));
    *size = item->shadow_size;
    return item->shadow;
  }
  uint32_t ConstantCount(const Kt2Shader* shader) override {
    return static_cast<uint32_t>(FakeShaderItem::Of(shader)->indexes.size());
  }
  bool ConstantAt(const Kt2Shader* shader, uint32_t i, KtDrawConstant* out) override {
    const FakeShaderItem* item = FakeShaderItem::Of(shader);
    out->offset = i < 2 ? item->offsets[i] : 0;
    out->size = i < 2 ? item->sizes[i] : 0;
    out->default_value = i == 1 ? reinterpret_cast<const uint8_t*>(item->default_value) : nullptr;
    return i < 2;
  }
  platform::GpuShaderResourceView* TextureView(const Kt2Texture* texture, uint32_t* levels) override {
    *levels = FakeTextureItem::Of(texture)->levels;
    return FakeTextureItem::Of(texture)->view.get();
  }
};
