#include "graphics/draw_state_tables.h"

#include <algorithm>
#include <cstring>

#include "graphics/vertex_format.h"

using platform::GpuAddressMode;
using platform::GpuBlend;
using platform::GpuBlendOp;
using platform::GpuComparison;
using platform::GpuStencilOp;

namespace {

uint32_t Low(uint8_t byte) { return byte & 0xFu; }
uint32_t High(uint8_t byte) { return byte >> 4; }

}  // namespace

GpuComparison KtDrawCompare(uint32_t code) {
  return code <= 7 ? static_cast<GpuComparison>(code) : GpuComparison::kAlways;
}

GpuBlend KtDrawBlendFactor(uint32_t code) {
  static constexpr GpuBlend kTable[15] = {
      GpuBlend::kZero,        GpuBlend::kOne,           GpuBlend::kSrcColor,   GpuBlend::kInvSrcColor,
      GpuBlend::kSrcAlpha,    GpuBlend::kInvSrcAlpha,   GpuBlend::kDestColor,  GpuBlend::kInvDestColor,
      GpuBlend::kDestAlpha,   GpuBlend::kInvDestAlpha,  GpuBlend::kBlendFactor, GpuBlend::kInvBlendFactor,
      GpuBlend::kOne,         GpuBlend::kOne,           GpuBlend::kSrcAlphaSat};
  return code < 15 ? kTable[code] : GpuBlend::kOne;
}

GpuBlendOp KtDrawBlendOp(uint32_t code) {
  static constexpr GpuBlendOp kTable[5] = {GpuBlendOp::kAdd, GpuBlendOp::kSubtract, GpuBlendOp::kMin,
                                           GpuBlendOp::kMax, GpuBlendOp::kRevSubtract};
  return code < 5 ? kTable[code] : GpuBlendOp::kAdd;
}

GpuStencilOp KtDrawStencilOp(uint32_t code) {
  return code <= 7 ? static_cast<GpuStencilOp>(code) : GpuStencilOp::kKeep;
}

platform::GpuCullMode KtDrawCullMode(uint32_t code) {
  return code <= 2 ? static_cast<platform::GpuCullMode>(code) : platform::GpuCullMode::kNone;
}

GpuAddressMode KtDrawAddressMode(uint32_t code) {
  static constexpr GpuAddressMode kTable[4] = {GpuAddressMode::kWrap, GpuAddressMode::kBorder, GpuAddressMode::kClamp,
                                               GpuAddressMode::kMirror};
  return code < 4 ? kTable[code] : GpuAddressMode::kWrap;
}

platform::GpuTopology KtDrawTopology(uint32_t primitive) {
  using platform::GpuTopology;
  static constexpr GpuTopology kTable[9] = {GpuTopology::kUndefined,    GpuTopology::kPointList,
                                            GpuTopology::kLineList,     GpuTopology::kLineStrip,
                                            GpuTopology::kTriangleList, GpuTopology::kTriangleStrip,
                                            GpuTopology::kTriangleList, GpuTopology::kTriangleList,
                                            GpuTopology::kTriangleList};
  return primitive < 9 ? kTable[primitive] : GpuTopology::kUndefined;
}

int32_t KtDrawFilterIndex(const KtSamplerDesc& desc) {
  return (desc.filter[0] != 0 ? 1 : 0) + (desc.filter[1] != 0 ? 2 : 0) + (desc.filter[2] != 0 ? 4 : 0) +
         (desc.anisotropy > 1 ? 8 : 0);
}

platform::GpuRasterizerDesc KtDrawRasterizerDesc(const KtFixedState& fixed) {
  platform::GpuRasterizerDesc desc;
  desc.fill = platform::GpuFillMode::kSolid;
  desc.cull = KtDrawCullMode(Low(fixed.bytes[5]));
  desc.front_counter_clockwise = false;
  desc.depth_clip = true;
  desc.scissor = true;
  desc.multisample = false;
  desc.antialiased_line = false;
  return desc;
}

platform::GpuBlendDesc KtDrawBlendDesc(const KtFixedState& fixed) {
  const uint8_t* b = fixed.bytes;
  platform::GpuBlendDesc desc;
  desc.alpha_to_coverage = false;
  desc.independent_blend = true;
  const uint8_t masks[4] = {static_cast<uint8_t>(Low(b[12])), static_cast<uint8_t>(High(b[12])),
                            static_cast<uint8_t>(Low(b[13])), static_cast<uint8_t>(High(b[13]))};
  for (int32_t i = 0; i < 8; ++i) {
    platform::GpuRenderTargetBlendDesc& t = desc.target[i];
    if (i >= 4) {
      t = platform::GpuRenderTargetBlendDesc{};
      t.write_mask = 0;
      continue;
    }
    t.enable = (b[0] >> (4 + i)) & 1;
    t.src = KtDrawBlendFactor(Low(b[2]));
    t.dest = KtDrawBlendFactor(High(b[2]));
    t.src_alpha = KtDrawBlendFactor(Low(b[3]));
    t.dest_alpha = KtDrawBlendFactor(High(b[3]));
    t.op = KtDrawBlendOp(Low(b[6]));
    t.op_alpha = KtDrawBlendOp(High(b[6]));
    t.write_mask = masks[i];
  }
  return desc;
}

void KtDrawBlendFactorColor(const KtFixedState& fixed, float rgba[4]) {
  const uint8_t* b = fixed.bytes;
  rgba[0] = b[11] / 255.0f;
  rgba[1] = b[8] / 255.0f;
  rgba[2] = b[9] / 255.0f;
  rgba[3] = b[10] / 255.0f;
}

platform::GpuDepthStencilDesc KtDrawDepthStencilDesc(const KtFixedState& fixed) {
  const uint8_t* b = fixed.bytes;
  platform::GpuDepthStencilDesc desc;
  desc.depth_enable = (b[0] & 1) != 0;
  desc.depth_write = (b[0] & 2) != 0;
  desc.depth_func = KtDrawCompare(Low(b[4]));
  desc.stencil_enable = (b[1] & 1) != 0;
  desc.stencil_read_mask = b[19];
  desc.stencil_write_mask = b[18];
  desc.front.fail = KtDrawStencilOp(Low(b[14]));
  desc.front.depth_fail = KtDrawStencilOp(High(b[14]));
  desc.front.pass = KtDrawStencilOp(Low(b[15]));
  desc.front.func = KtDrawCompare(High(b[15]));
  if ((b[1] & 2) != 0) {
    desc.back.fail = KtDrawStencilOp(Low(b[16]));
    desc.back.depth_fail = KtDrawStencilOp(High(b[16]));
    desc.back.pass = KtDrawStencilOp(Low(b[17]));
    desc.back.func = KtDrawCompare(High(b[17]));
  } else {
    desc.back = desc.front;
  }
  return desc;
}

uint64_t KtDrawRasterizerKey(const KtFixedState& fixed) { return fixed.bytes[5] & 0xFu; }

uint64_t KtDrawBlendKey(const KtFixedState& fixed) {
  const uint8_t* b = fixed.bytes;
  return uint64_t(b[0] >> 4) | uint64_t(b[2]) << 8 | uint64_t(b[3]) << 16 | uint64_t(b[6]) << 24 |
         uint64_t(b[12]) << 32 | uint64_t(b[13]) << 40;
}

uint64_t KtDrawDepthStencilKey(const KtFixedState& fixed) {
  const uint8_t* b = fixed.bytes;
  return uint64_t(b[0] & 3) | uint64_t(b[4] & 0xF) << 2 | uint64_t(b[1] & 3) << 6 | uint64_t(b[14]) << 8 |
         uint64_t(b[15]) << 16 | uint64_t(b[16]) << 24 | uint64_t(b[17]) << 32 | uint64_t(b[18]) << 40 |
         uint64_t(b[19]) << 48;
}

platform::GpuSamplerDesc KtDrawSamplerDesc(const KtSamplerDesc& source, uint32_t levels) {
  const uint32_t last = levels > 0 ? levels - 1 : 0;
  platform::GpuSamplerDesc desc;
  const int32_t filter = KtDrawFilterIndex(source);
  desc.anisotropic = filter >= 8;
  desc.min_filter = (filter & 1) ? platform::GpuFilter::kLinear : platform::GpuFilter::kPoint;
  desc.mag_filter = (filter & 2) ? platform::GpuFilter::kLinear : platform::GpuFilter::kPoint;
  desc.mip_filter = (filter & 4) ? platform::GpuFilter::kLinear : platform::GpuFilter::kPoint;
  desc.address_u = KtDrawAddressMode(source.address[0]);
  desc.address_v = KtDrawAddressMode(source.address[1]);
  desc.address_w = KtDrawAddressMode(source.address[2]);
  // NaN biases become 0 rather than reaching the device.
  const float bias = source.lod_bias == source.lod_bias ? source.lod_bias : 0.0f;
  desc.mip_lod_bias = std::clamp(bias, -16.0f, 15.96875f);
  desc.max_anisotropy = std::clamp<uint32_t>(source.anisotropy, 1, 16);
  // Codes 2-8 are less .. always (the GPU layer's order, one up); below: a plain read.
  desc.comparison = source.compare >= 2 && source.compare <= 8 ? static_cast<platform::GpuComparison>(source.compare - 1)
                                                              : platform::GpuComparison::kNever;
  const float border = source.border != 0 ? 1.0f : 0.0f;
  for (float& c : desc.border_color) c = border;
  desc.min_lod = static_cast<float>(std::min<uint32_t>(source.min_lod, last));
  desc.max_lod = static_cast<float>(std::min<uint32_t>(source.max_lod, last));
  return desc;
}

bool KtDrawVertexFormat(int32_t format, platform::GpuVertexType* type, uint8_t* components) {
  using platform::GpuVertexType;
  const int32_t count = KtVertexFormatComponents(format);
  if (count == 0) return false;
  GpuVertexType t;
  if (format == 45) {
    t = GpuVertexType::kUint32;
  } else if (format == 46) {
    t = GpuVertexType::kUnorm8;  // packed colour, red in the lowest byte
  } else {
    // Families in code order (vertex_format.h); null where the GPU layer has no type.
    struct Family {
      int32_t first, last;
      bool known;
      GpuVertexType type;
    };
    static constexpr Family kFamilies[] = {
        {1, 4, true, GpuVertexType::kFloat32},    {5, 8, true, GpuVertexType::kFloat16},
        {9, 11, true, GpuVertexType::kSint8},     {12, 14, true, GpuVertexType::kSint16},
        {15, 17, true, GpuVertexType::kSint32},   {18, 20, true, GpuVertexType::kSnorm8},
        {21, 23, true, GpuVertexType::kSnorm16},  {24, 26, false, GpuVertexType::kFloat32},
        {27, 29, true, GpuVertexType::kUint8},    {30, 32, true, GpuVertexType::kUint16},
        {33, 35, true, GpuVertexType::kUint32},   {36, 38, true, GpuVertexType::kUnorm8},
        {39, 41, true, GpuVertexType::kUnorm16},  {42, 44, false, GpuVertexType::kFloat32},
    };
    const Family* found = nullptr;
    for (const Family& f : kFamilies)
      if (format >= f.first && format <= f.last) found = &f;
    if (found == nullptr || !found->known) return false;
    t = found->type;
    if (t == GpuVertexType::kFloat16 && count == 3) return false;
  }
  *type = t;
  *components = static_cast<uint8_t>(count);
  return true;
}
