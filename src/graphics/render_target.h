#pragma once
// A render target of the graphics core: a texture that can be drawn into, a
// colour target (kind 1) with a render-target view or a depth target (kind 6)
// with a depth-stencil view, both also readable by shaders. Every GPU object
// sits in a device-object wrapper (d3d_resource.h), so a lost device is
// rebuilt under the target without its owners noticing; a target made around
// the swap chain's buffer cannot be, and the graphic server replaces it.
//
// Targets are made from a creation record by their owner (the graphic server,
// render buffers, postprocess set-up) on the window thread and are kept in one
// list, so that a display-size change can resize those that follow the
// display: each keeps the ratio of its size to the display size at creation.
// A target given up while frames may still draw into it goes through
// KtReleaseRenderTarget (the deferred release).
#include <cstdint>
#include <string>

#include "platform/gpu/gpu_descs.h"

class KtD3DResourceTexture2D;
class KtD3DResourceShaderResourceView;
class KtD3DResourceRenderTargetView;
class KtD3DResourceDepthStencilView;

// Target kinds (the texture kinds of colour and depth targets).
enum : int32_t { kKtRenderTargetKindColor = 1, kKtRenderTargetKindDepth = 6 };

// Target flags.
enum : uint32_t {
  kKtRenderTargetDisplayable = 0x1,     // aspect ratio of the display; follows the display size
  kKtRenderTargetFollowsDisplay = 0x2,  // follows the display size
  kKtRenderTargetLinear = 0x4,
};

// What the creator fills in.
struct KtRenderTargetRecord {
  const char* name = "";
  uint32_t flags = 0;
  int32_t kind = kKtRenderTargetKindColor;
  void* image = nullptr;  // the render buffer's bookkeeping, never dereferenced
  uint64_t image_size = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // stored as given
  // A texture to wrap (the swap chain's buffer): a colour target gets a
  // render-target view of it and no shader-resource view; other kinds nothing.
  platform::GpuTexture2D* existing = nullptr;
  // kUnknown: the kind's format (colour RGBA8, depth D24S8). Others let a
  // target hold another colour format (captures in the back buffer's format).
  platform::GpuFormat format = platform::GpuFormat::kUnknown;
};

struct KtRenderTarget {
 public:
  explicit KtRenderTarget(const KtRenderTargetRecord& record);
  // Leaves the list; the GPU objects go through the deferred release.
  ~KtRenderTarget();
  KtRenderTarget(const KtRenderTarget&) = delete;
  KtRenderTarget& operator=(const KtRenderTarget&) = delete;

  // Rebuilt at the display size times the target's scales (truncated), pitch
  // = the new width; the contents are lost.
  void Resize(int32_t displayWidth, int32_t displayHeight);
  // A new size set directly (the scales are kept); for targets whose owner
  // sizes them itself, such as the depth target beside the back buffer.
  void SetSize(int32_t width, int32_t height);
  // Drops the texture and every view at once (before the swap chain's buffers
  // are resized, every reference to them must be gone).
  void ReleaseDeviceObjects();

  // Height / width; a displayable target has the display's (4:3 or 16:9 by the
  // display mode, else the display size's).
  float GetAspectRatio() const;
  float GetPixelAspect() const { return 1.0f; }
  uint32_t GetFlags() const { return flags_; }
  int32_t GetKind() const { return kind_; }
  bool IsDepth() const { return kind_ == kKtRenderTargetKindDepth; }
  // 4 for colour and depth targets, 0 for any other kind.
  static uint32_t BytesPerPixel(int32_t kind);

  const char* GetName() const { return name_.c_str(); }
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  int32_t GetPitch() const { return pitch_; }
  float GetWidthScale() const { return width_scale_; }
  float GetHeightScale() const { return height_scale_; }
  void* GetImage() const { return image_; }
  uint64_t GetImageSize() const { return image_size_; }

  // The GPU objects (null while the device is lost, after a failed creation,
  // and for views the kind does not have).
  platform::GpuTexture2D* GetTexture() const;
  platform::GpuShaderResourceView* GetShaderResourceView() const;
  platform::GpuRenderTargetView* GetColorView() const;
  platform::GpuDepthStencilView* GetDepthView() const;
  // A depth target's view that draws test against and never write, so that
  // shaders may read the target's texture in the same draws: made by the
  // first Make call (by the code that records such draws, before the frame
  // plays them; the video thread only reads it), null before and where
  // GetDepthView is.
  platform::GpuDepthStencilView* MakeReadOnlyDepthView();
  platform::GpuDepthStencilView* GetReadOnlyDepthView() const;
  KtD3DResourceTexture2D* GetTextureWrapper() const { return texture_; }
  KtD3DResourceShaderResourceView* GetViewWrapper() const { return view_; }
  KtD3DResourceRenderTargetView* GetRenderTargetViewWrapper() const { return rtv_; }
  KtD3DResourceDepthStencilView* GetDepthStencilViewWrapper() const { return dsv_; }

  // The list of live targets, in creation order (window thread).
  static KtRenderTarget* GetFirst();
  KtRenderTarget* GetNext() const { return next_; }
  static int32_t GetCount();

  // Read by the graphics core's draw and copy code; change them only through
  // the operations above.
  int32_t width = 0;
  int32_t height = 0;
  platform::GpuFormat format = platform::GpuFormat::kRgba8Unorm;

 private:
  void _CreateViews(platform::GpuTexture2D* existing);

  KtRenderTarget* previous_ = nullptr;
  KtRenderTarget* next_ = nullptr;
  std::string name_;
  uint32_t flags_ = 0;
  int32_t kind_ = kKtRenderTargetKindColor;
  void* image_ = nullptr;
  uint64_t image_size_ = 0;
  int32_t pitch_ = 0;
  float width_scale_ = 1.0f;
  float height_scale_ = 1.0f;
  KtD3DResourceTexture2D* texture_ = nullptr;
  KtD3DResourceShaderResourceView* view_ = nullptr;
  KtD3DResourceRenderTargetView* rtv_ = nullptr;
  KtD3DResourceDepthStencilView* dsv_ = nullptr;
  KtD3DResourceDepthStencilView* read_only_dsv_ = nullptr;
};

// The format a target of that kind is made with (kUnknown for other kinds).
platform::GpuFormat KtRenderTargetFormat(int32_t kind);

// Gives a target up through the deferred release (deleted at the end of the
// second frame from now; at once while deferral is off). Null is ignored.
void KtReleaseRenderTarget(KtRenderTarget* target);
