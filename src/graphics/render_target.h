#pragma once
// A render target of the graphics core: a GPU texture with its colour or depth
// view. The graphic server owns every target and makes their GPU objects again
// when it restores the device or changes their size; the pointer stays valid
// for the target's whole life. Other layers see it opaque.
#include <cstdint>

#include "platform/gpu/gpu.h"

struct KtRenderTarget {
  const char* name = "";  // not copied
  platform::GpuFormat format = platform::GpuFormat::kRgba8Unorm;
  int32_t width = 0;
  int32_t height = 0;
  platform::GpuPtr<platform::GpuTexture2D> texture;
  platform::GpuPtr<platform::GpuRenderTargetView> color_view;  // colour formats
  platform::GpuPtr<platform::GpuDepthStencilView> depth_view;  // depth formats
};
