#include "graphics/render_target.h"

#include <mutex>

#include "graphics/d3d_resource.h"
#include "graphics/graphic_server.h"
#include "graphics/video_resource_manager.h"

using platform::GpuFormat;

namespace {

// The list of live targets. Targets are made and destroyed on the window
// thread; the lock only keeps a stray creation elsewhere from tearing it.
struct TargetList {
  std::mutex lock;
  KtRenderTarget* first = nullptr;
  KtRenderTarget* last = nullptr;
  int32_t count = 0;
};

TargetList& Targets() {
  static TargetList list;
  return list;
}

template <class T>
void ReleaseNow(T*& wrapper) {
  if (wrapper != nullptr) wrapper->Release();
  wrapper = nullptr;
}

}  // namespace

GpuFormat KtRenderTargetFormat(int32_t kind) {
  switch (kind) {
    case kKtRenderTargetKindColor:
      return GpuFormat::kRgba8Unorm;
    case kKtRenderTargetKindDepth:
      // Depth with stencil: the device layer's D24S8 stands where Direct3D
      // had a 32-bit float depth with stencil.
      return GpuFormat::kD24UnormS8Uint;
    default:
      return GpuFormat::kUnknown;
  }
}

uint32_t KtRenderTarget::BytesPerPixel(int32_t kind) {
  return kind == kKtRenderTargetKindColor || kind == kKtRenderTargetKindDepth ? 4u : 0u;
}

KtRenderTarget::KtRenderTarget(const KtRenderTargetRecord& record)
    : name_(record.name != nullptr ? record.name : ""),
      flags_(record.flags),
      kind_(record.kind),
      image_(record.image),
      image_size_(record.image_size),
      pitch_(record.pitch) {
  width = record.width;
  height = record.height;
  format = record.format != GpuFormat::kUnknown ? record.format : KtRenderTargetFormat(record.kind);
  if (record.existing != nullptr) format = record.existing->desc().format;
  // The scales hold for the target's life: a target made at half the display
  // size stays at half.
  if (KtGraphicServer* server = KtGraphicServer::GetInstance()) {
    const int32_t display_width = server->GetDisplayWidth();
    const int32_t display_height = server->GetDisplayHeight();
    if (display_width > 0) width_scale_ = static_cast<float>(width) / static_cast<float>(display_width);
    if (display_height > 0) height_scale_ = static_cast<float>(height) / static_cast<float>(display_height);
  }
  _CreateViews(record.existing);

  TargetList& list = Targets();
  std::lock_guard<std::mutex> guard(list.lock);
  previous_ = list.last;
  (list.last != nullptr ? list.last->next_ : list.first) = this;
  list.last = this;
  ++list.count;
}

KtRenderTarget::~KtRenderTarget() {
  {
    TargetList& list = Targets();
    std::lock_guard<std::mutex> guard(list.lock);
    (previous_ != nullptr ? previous_->next_ : list.first) = next_;
    (next_ != nullptr ? next_->previous_ : list.last) = previous_;
    previous_ = next_ = nullptr;
    --list.count;
  }
  // Views before the texture they hold; each wrapper keeps what it needs.
  KtD3DSafeRelease(rtv_);
  KtD3DSafeRelease(dsv_);
  KtD3DSafeRelease(read_only_dsv_);
  KtD3DSafeRelease(view_);
  KtD3DSafeRelease(texture_);
}

KtRenderTarget* KtRenderTarget::GetFirst() {
  TargetList& list = Targets();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.first;
}

int32_t KtRenderTarget::GetCount() {
  TargetList& list = Targets();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.count;
}

void KtRenderTarget::ReleaseDeviceObjects() {
  ReleaseNow(rtv_);
  ReleaseNow(dsv_);
  ReleaseNow(read_only_dsv_);
  ReleaseNow(view_);
  ReleaseNow(texture_);
}

void KtRenderTarget::_CreateViews(platform::GpuTexture2D* existing) {
  ReleaseDeviceObjects();
  const char* name = GetName();
  if (existing != nullptr) {
    // The swap chain's buffer: drawn into, never read by shaders.
    if (kind_ != kKtRenderTargetKindColor) return;
    texture_ = new KtD3DResourceTexture2D(name, existing);
    rtv_ = new KtD3DResourceRenderTargetView(name, texture_);
    return;
  }
  if (kind_ != kKtRenderTargetKindColor && kind_ != kKtRenderTargetKindDepth) return;
  if (width <= 0 || height <= 0 || KtD3DGetDevice() == nullptr) return;
  const bool depth = kind_ == kKtRenderTargetKindDepth;
  platform::GpuTextureDesc desc;
  desc.width = static_cast<uint32_t>(width);
  desc.height = static_cast<uint32_t>(height);
  desc.format = format;
  desc.bind = platform::kGpuBindShaderResource | (depth ? platform::kGpuBindDepthStencil : platform::kGpuBindRenderTarget);
  texture_ = KtD3DResourceTexture2D::Create(name, desc, nullptr, 0);
  if (texture_ == nullptr && depth) {
    // A device that cannot read this depth format in shaders still draws with it.
    desc.bind = platform::kGpuBindDepthStencil;
    texture_ = KtD3DResourceTexture2D::Create(name, desc, nullptr, 0);
  }
  if (texture_ == nullptr) return;
  if (desc.bind & platform::kGpuBindShaderResource) view_ = new KtD3DResourceShaderResourceView(name, nullptr, texture_);
  if (depth)
    dsv_ = new KtD3DResourceDepthStencilView(name, texture_);
  else
    rtv_ = new KtD3DResourceRenderTargetView(name, texture_);
}

void KtRenderTarget::Resize(int32_t displayWidth, int32_t displayHeight) {
  ReleaseDeviceObjects();
  width = static_cast<int32_t>(static_cast<float>(displayWidth) * width_scale_);
  height = static_cast<int32_t>(static_cast<float>(displayHeight) * height_scale_);
  pitch_ = width;
  _CreateViews(nullptr);
}

void KtRenderTarget::SetSize(int32_t newWidth, int32_t newHeight) {
  ReleaseDeviceObjects();
  width = newWidth;
  height = newHeight;
  pitch_ = newWidth;
  _CreateViews(nullptr);
}

float KtRenderTarget::GetAspectRatio() const {
  if (flags_ & kKtRenderTargetDisplayable) {
    if (KtGraphicServer* server = KtGraphicServer::GetInstance()) {
      if (server->GetDisplayMode() == 1) return 0.75f;
      if (server->GetDisplayMode() == 2) return 0.5625f;
      const int32_t display_width = server->GetDisplayWidth();
      if (display_width > 0) return static_cast<float>(server->GetDisplayHeight()) / static_cast<float>(display_width);
    }
  }
  return width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
}

platform::GpuTexture2D* KtRenderTarget::GetTexture() const {
  return texture_ != nullptr ? texture_->GetTexture() : nullptr;
}

platform::GpuShaderResourceView* KtRenderTarget::GetShaderResourceView() const {
  return view_ != nullptr ? view_->GetView() : nullptr;
}

platform::GpuRenderTargetView* KtRenderTarget::GetColorView() const {
  return rtv_ != nullptr ? rtv_->GetView() : nullptr;
}

platform::GpuDepthStencilView* KtRenderTarget::GetDepthView() const {
  return dsv_ != nullptr ? dsv_->GetView() : nullptr;
}

platform::GpuDepthStencilView* KtRenderTarget::MakeReadOnlyDepthView() {
  if (dsv_ == nullptr) return nullptr;
  if (read_only_dsv_ == nullptr) read_only_dsv_ = new KtD3DResourceDepthStencilView(GetName(), texture_, true);
  return read_only_dsv_->GetView();
}

platform::GpuDepthStencilView* KtRenderTarget::GetReadOnlyDepthView() const {
  return read_only_dsv_ != nullptr ? read_only_dsv_->GetView() : nullptr;
}

void KtReleaseRenderTarget(KtRenderTarget* target) { KtVideoResourceManager::GetInstance()->ReleaseRenderTarget(target); }
