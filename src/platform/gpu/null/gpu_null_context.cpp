// The null GPU backend: clears, copies and scaled copies, read-back through
// staging textures, and command lists run on the immediate context.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bc_decoder.h"
#include "platform/gpu/gpu_command_stream.h"
#include "platform/gpu/gpu_deferred_context.h"
#include "platform/gpu/null/gpu_null.h"

namespace platform {
namespace {

bool RectInside(const GpuRect& r, const GpuTextureDesc& d) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
         r.right <= static_cast<int32_t>(d.width) && r.bottom <= static_cast<int32_t>(d.height);
}

// The formats clears and scaled copies work on.
bool IsColor(GpuFormat f) { return f == GpuFormat::kRgba8Unorm || f == GpuFormat::kBgra8Unorm; }
bool IsClearableDepth(GpuFormat f) { return f == GpuFormat::kD24UnormS8Uint || f == GpuFormat::kD32Float; }

// RGBA bytes of one pixel of a colour format.
void ToRgba(GpuFormat f, const uint8_t* p, uint8_t out[4]) {
  if (f == GpuFormat::kBgra8Unorm) {
    out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
  } else {
    std::memcpy(out, p, 4);
  }
}

void FromRgba(GpuFormat f, const uint8_t in[4], uint8_t* p) {
  if (f == GpuFormat::kBgra8Unorm) {
    p[0] = in[2], p[1] = in[1], p[2] = in[0], p[3] = in[3];
  } else {
    std::memcpy(p, in, 4);
  }
}

}  // namespace

NullTexture* NullImmediateContext::Own(GpuTexture2D* texture) const {
  if (texture == nullptr || texture->device_tag() != device_) return nullptr;
  return static_cast<NullTexture*>(texture);
}

void NullTexture::Fill(uint32_t value, uint32_t mask) {
  // A clear over a pending one: the later one's bits win.
  fill_value_ = (fill_value_ & ~mask) | (value & mask);
  fill_mask_ |= mask;
}

void NullTexture::CopyFrom(const NullTexture& source) {
  if (source.fill_mask_ == 0xFFFFFFFFu) {
    // The first subresource's bytes are all the clear's: none to copy.
    for (size_t i = 1; i < subresources_.size(); ++i) subresources_[i] = source.subresources_[i];
  } else {
    subresources_ = source.subresources_;
  }
  fill_value_ = source.fill_value_;
  fill_mask_ = source.fill_mask_;
}

void NullTexture::Settle() {
  if (fill_mask_ == 0) return;
  const uint32_t value = fill_value_, mask = fill_mask_;
  fill_mask_ = fill_value_ = 0;
  // Whole words, which the compiler turns into wide stores (a full-screen
  // target is megabytes).
  NullBytes& pixels = subresources_[0];
  const size_t words = pixels.size() / 4;
  uint8_t* out = pixels.data();
  if (mask == 0xFFFFFFFFu) {
    for (size_t i = 0; i < words; ++i) std::memcpy(out + i * 4, &value, 4);
    return;
  }
  for (size_t i = 0; i < words; ++i) {
    uint32_t word;
    std::memcpy(&word, out + i * 4, 4);
    word = (word & ~mask) | value;
    std::memcpy(out + i * 4, &word, 4);
  }
}

void NullImmediateContext::ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) {
  NullTexture* t = view ? Own(view->texture()) : nullptr;
  if (trace_->enabled())
    trace_->AddF("immediate.ClearRenderTargetView %s %g %g %g %g", GpuTraceName(t).c_str(), rgba[0], rgba[1], rgba[2],
                 rgba[3]);
  if (t == nullptr || device_->IsDeviceLost() || !IsColor(t->desc().format)) return;
  uint8_t pixel[4];
  GpuPackColor(t->desc().format, rgba, pixel);
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  t->Fill(word, 0xFFFFFFFFu);
}

void NullImmediateContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth,
                                                 uint8_t stencil) {
  NullTexture* t = view ? Own(view->texture()) : nullptr;
  if (trace_->enabled())
    trace_->AddF("immediate.ClearDepthStencilView %s %u %g %u", GpuTraceName(t).c_str(), flags, depth, stencil);
  if (t == nullptr || device_->IsDeviceLost() || !IsClearableDepth(t->desc().format)) return;
  // Every pixel gets the same bytes: pack one, with a mask of the bytes the flags clear.
  uint8_t zero[4] = {0, 0, 0, 0}, ones[4] = {0xFF, 0xFF, 0xFF, 0xFF}, packed[4] = {0, 0, 0, 0};
  GpuPackDepthStencil(t->desc().format, flags, depth, stencil, packed);
  // The bytes the flags write are those a pack changes in a pixel of zeros or of ones.
  GpuPackDepthStencil(t->desc().format, flags, 1.0f, 0xFF, zero);
  GpuPackDepthStencil(t->desc().format, flags, 0.0f, 0x00, ones);
  uint32_t value, written_in_zero, kept_in_ones;
  std::memcpy(&value, packed, 4);
  std::memcpy(&written_in_zero, zero, 4);
  std::memcpy(&kept_in_ones, ones, 4);
  const uint32_t mask = written_in_zero | ~kept_in_ones;
  if (mask == 0) return;
  t->Fill(value & mask, mask);
}

void NullImmediateContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  NullTexture* dst = Own(destination);
  NullTexture* src = Own(source);
  bool ok = dst && src && dst != src && dst->desc().width == src->desc().width &&
            dst->desc().height == src->desc().height && dst->desc().format == src->desc().format &&
            dst->desc().mip_levels == src->desc().mip_levels && dst->desc().array_size == src->desc().array_size &&
            !(dst->desc().format == GpuFormat::kD24UnormS8Uint &&
              (dst->desc().usage == GpuUsage::kStaging || src->desc().usage == GpuUsage::kStaging));
  if (trace_->enabled())
    trace_->AddF("immediate.CopyResource %s %s%s", GpuTraceName(destination).c_str(), GpuTraceName(source).c_str(),
                 ok ? "" : " refused");
  if (!ok || device_->IsDeviceLost()) return;
  dst->CopyFrom(*src);
}

void NullImmediateContext::BlitTexture(GpuTexture2D* destination, const GpuRect& dr, GpuTexture2D* source,
                                       const GpuRect& sr, GpuFilter filter) {
  NullTexture* dst = Own(destination);
  NullTexture* src = Own(source);
  const bool compressed_source = src && HasBlockDecoder(src->desc().format);
  bool ok = dst && src && dst != src && IsColor(dst->desc().format) &&
            (IsColor(src->desc().format) || compressed_source) && dst->desc().usage == GpuUsage::kDefault &&
            src->desc().usage == GpuUsage::kDefault && RectInside(dr, dst->desc()) && RectInside(sr, src->desc());
  if (trace_->enabled())
    trace_->AddF("immediate.BlitTexture %s %d %d %d %d %s %d %d %d %d %s%s", GpuTraceName(destination).c_str(), dr.left,
                 dr.top, dr.right, dr.bottom, GpuTraceName(source).c_str(), sr.left, sr.top, sr.right, sr.bottom,
                 filter == GpuFilter::kLinear ? "linear" : "point", ok ? "" : " refused");
  if (!ok || device_->IsDeviceLost()) return;
  GpuFormat sf = src->desc().format;
  const GpuFormat df = dst->desc().format;
  const GpuTextureDesc& sd = src->desc();
  src->Settle();
  dst->Settle();
  std::vector<uint8_t> decoded;
  if (compressed_source) {
    // Block-compressed sources are read as the GPU would sample them.
    decoded.resize(size_t{sd.width} * sd.height * 4);
    DecodeBlockCompressed(sf, src->Bytes(0), src->pitch(), sd.width, sd.height, decoded.data(), sd.width * 4);
    sf = GpuFormat::kRgba8Unorm;
  }
  auto at = [&](int32_t x, int32_t y) {
    return compressed_source ? decoded.data() + (size_t(y) * sd.width + size_t(x)) * 4 : src->At(x, y);
  };
  const double scale_x = double(sr.Width()) / dr.Width(), scale_y = double(sr.Height()) / dr.Height();
  const int32_t max_x = static_cast<int32_t>(src->desc().width) - 1;
  const int32_t max_y = static_cast<int32_t>(src->desc().height) - 1;
  for (int32_t y = dr.top; y < dr.bottom; ++y) {
    double v = sr.top + (y - dr.top + 0.5) * scale_y;
    for (int32_t x = dr.left; x < dr.right; ++x) {
      double u = sr.left + (x - dr.left + 0.5) * scale_x;
      uint8_t rgba[4];
      if (filter == GpuFilter::kPoint) {
        int32_t sx = std::clamp(static_cast<int32_t>(std::floor(u)), 0, max_x);
        int32_t sy = std::clamp(static_cast<int32_t>(std::floor(v)), 0, max_y);
        ToRgba(sf, at(sx, sy), rgba);
      } else {
        // Bilinear between the four nearest texel centres, clamped to the image's edge.
        double fu = u - 0.5, fv = v - 0.5;
        int32_t x0 = static_cast<int32_t>(std::floor(fu)), y0 = static_cast<int32_t>(std::floor(fv));
        double ax = fu - x0, ay = fv - y0;
        int32_t xs[2] = {std::clamp(x0, 0, max_x), std::clamp(x0 + 1, 0, max_x)};
        int32_t ys[2] = {std::clamp(y0, 0, max_y), std::clamp(y0 + 1, 0, max_y)};
        double sum[4] = {0, 0, 0, 0};
        for (int j = 0; j < 2; ++j) {
          for (int i = 0; i < 2; ++i) {
            double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            uint8_t p[4];
            ToRgba(sf, at(xs[i], ys[j]), p);
            for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
          }
        }
        for (int c = 0; c < 4; ++c) rgba[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
      FromRgba(df, rgba, dst->At(x, y));
    }
  }
}

void NullImmediateContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  if (trace_->enabled()) trace_->AddF("immediate.ExecuteCommandList %zu", list ? list->OperationCount() : size_t{0});
  if (list == nullptr) return;
  const auto* recorded = dynamic_cast<const GpuRecordedCommandList*>(list);
  if (recorded != nullptr && !trace_->enabled()) {
    // Without a record, what a list binds is never seen: this backend's draws
    // and dispatches write nothing, and the bindings give way to the state
    // rule below when the list ends. Only the records that change resources
    // or queries run; the list holds what they name, as it holds the rest.
    // A nested list's state rule is as unseen as the outer list's bindings:
    // the outermost list's applies.
    const bool outermost = !replaying_resource_changes_;
    replaying_resource_changes_ = true;
    recorded->stream().ForEachChange([this](const GpuCommandHeader& header) { GpuReplayCommand(header, this); });
    if (!outermost) return;
    replaying_resource_changes_ = false;
    if (!restore_state) ResetPipeline();
    return;
  }
  // As Direct3D 11: the list inherits nothing, and afterwards the context has
  // its state from before (restore_state) or the defaults.
  const NullPipelineState before = restore_state ? pipeline() : NullPipelineState{};
  pipeline() = NullPipelineState{};
  GpuReplayCommandList(list, this);
  pipeline() = before;
}

void NullImmediateContext::ResetPipeline() {
  static const NullPipelineState kDefaults{};
  // Equal bytes are equal fields; padding that differs only takes the long way.
  if (std::memcmp(static_cast<const void*>(&pipeline()), static_cast<const void*>(&kDefaults),
                  sizeof(NullPipelineState)) == 0)
    return;
  pipeline() = NullPipelineState{};
}

bool NullImmediateContext::MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                                          GpuMappedTexture* mapped) {
  NullTexture* t = Own(staging);
  bool ok = t != nullptr && t->desc().usage == GpuUsage::kStaging && mapped != nullptr &&
            subresource < t->subresource_count();
  if (subresource == 0) {
    if (trace_->enabled())
      trace_->AddF("immediate.Map %s %d%s", GpuTraceName(staging).c_str(), static_cast<int>(mode),
                   ok ? "" : " refused");
  } else {
    if (trace_->enabled())
      trace_->AddF("immediate.Map %s %d sub %u%s", GpuTraceName(staging).c_str(), static_cast<int>(mode), subresource,
                   ok ? "" : " refused");
  }
  if (!ok) {
    if (mapped) *mapped = {};
    return false;
  }
  mapped->data = t->Bytes(subresource);
  mapped->row_pitch = t->pitch(subresource);
  return true;
}

void NullImmediateContext::Unmap(GpuTexture2D* staging) {
  if (trace_->enabled()) trace_->AddF("immediate.Unmap %s", GpuTraceName(staging).c_str());
}

}  // namespace platform
