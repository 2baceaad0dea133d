#pragma once
// The graphic server: the GPU device with its immediate and deferred contexts,
// the swap chain of the game window and the engine's screen-sized render
// targets, the adapter, output and display-mode lists for the game server's
// window-mode changes, and the rebuild of the whole device when it is lost.
// While it lives it also owns heaps 2 "Ioram" and 3 "Vram".
//
// Targets: the engine draws its display picture straight into the swap
// chain's buffer, so the display colour target is the target made around the
// back buffer ("swap chain back buffer", replaced around every swap-chain
// resize and device restore; ask for it each frame) and "display depth"
// follows the back buffer's size. "render color" and "render depth" follow the
// display size at the render ratio fixed at creation (render size / display
// size). Every target is a KtRenderTarget (render_target.h); the server makes
// its own, except the back buffer's, through render buffers (render_buffer.h),
// one per target: "display depth" at the back buffer's size (it follows the
// back buffer, not the display), "render color" and "render depth" at the
// render size and displayable. The display colour target needs no buffer of
// its own: the back buffer stands in for it.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"
#include "platform/gpu/gpu_objects.h"
#include "platform/window.h"

struct KtGameServerParameters;
struct KtRenderTarget;
class Kt2RenderBuffer;

// What the game server hands over at creation.
struct KtGraphicServerSettings {
  // Display size: 0 = the custom size, 1 = 3840x2160, 2 = 2880x1620,
  // 3 = 2560x1440, 4 = 1920x1080, 5 = 1600x900, 6 = 1280x720.
  int32_t size_index = 4;
  int32_t custom_width = 0;
  int32_t custom_height = 0;
  // [0] render size: 0 = the custom size [1] x [2], 1 = 1920x1080,
  // 2 = 1760x990, 3 = 1600x900, 4 = 1440x810, 5 = 1280x720 (none usable: the
  // display size); [3] display mode: the aspect of displayable targets,
  // 0 = the display size's, 1 = 4:3, 2 = 16:9.
  int32_t settings[4] = {1, 0, 0, 0};
  int32_t value = 1;             // window association (the game server passes 1)
  int32_t graphics_setting = 0;  // mode switch allowed (the start-up record's last graphics field)
  platform::GpuBackendKind backend = platform::GpuBackendKind::kVulkan;
  // Test hook: makes the device instead of the backend (null: the backend's).
  platform::GpuPtr<platform::GpuDevice> (*create_device)(const platform::GpuDeviceOptions& options) = nullptr;
  // The null device writes every call down as a line of text for the tests
  // that read it back; the game turns that off, as nobody reads them there.
  bool record_calls = true;
};

// A display mode as the server lists and picks them: a size, a refresh rate
// in hertz as a fraction, the back buffer's format, and scanline order and
// scaling (0 = unspecified; the server lists only unscaled modes).
struct KtDisplayMode {
  int32_t width = 0, height = 0;
  uint32_t refresh_numerator = 0, refresh_denominator = 0;
  platform::GpuFormat format = platform::GpuFormat::kUnknown;
  int32_t scanline_ordering = 0;
  int32_t scaling = 0;
  bool operator==(const KtDisplayMode&) const = default;
};

// The render size a preset names (preset 0: the custom size); false for a
// preset outside the table or an empty custom size.
bool KtGraphicServerRenderSize(int32_t preset, int32_t custom_width, int32_t custom_height, int32_t* width,
                               int32_t* height);

// Unscaled modes within 0.1 Hz of 60 Hz, one per size (the one nearest to
// 60 Hz), in the order each size first appears; at most `maximum` are written
// to `out` (null: only counted). Returns the number written (or counted).
int32_t KtFilterDisplayModes(const std::vector<platform::DisplayMode>& list, platform::GpuFormat format,
                             KtDisplayMode* out, int32_t maximum);
// The mode of `modes` closest to `request`: the nearest size first, then the
// nearest refresh rate (any, when the request names none); false for none.
bool KtFindClosestMatchingMode(const std::vector<platform::DisplayMode>& modes, const KtDisplayMode& request,
                               KtDisplayMode* out);

// The display size the settings ask for; the window's client size (else
// 1920x1080) when they name none.
void KtGraphicServerDisplaySize(const KtGraphicServerSettings& settings, platform::Window* window, int32_t* width,
                                int32_t* height);

class KtGraphicServer : public KtIGraphicServer, public KtInterfaceWeakSingleton<KtGraphicServer> {
 public:
  static constexpr int32_t kMaxAdapters = 8;
  // Present failures that are neither occlusion nor a lost device, and the
  // error value of the fatal reports (the GPU layer has no error codes).
  static constexpr int32_t kFailed = static_cast<int32_t>(0x80004005);

  // Vulkan that cannot start falls back to the null backend (with a warning).
  // A device that cannot be made at all is a fatal error.
  KtGraphicServer(const KtGraphicServerSettings& settings, platform::Window* window);
  ~KtGraphicServer() override;
  KtGraphicServer(const KtGraphicServer&) = delete;
  KtGraphicServer& operator=(const KtGraphicServer&) = delete;

  // KtIGraphicServer
  int32_t GetDisplayWidth() override { return display_width_; }
  int32_t GetDisplayHeight() override { return display_height_; }
  // Display size and scale; render size = the size x the render ratio
  // (truncated); every target of the list that follows the display is
  // resized. The same size again, or an empty one, changes nothing.
  void SetDisplaySize(int32_t width, int32_t height) override;
  // Replaces the back-buffer target around the resize (0 x 0: the window's
  // client size); the same size keeps it. On failure the old buffer is
  // wrapped again and false returned.
  bool ResizeSwapChainBuffers(int32_t width, int32_t height) override;
  // Asks for a window (or, in full screen, a display mode) of the size of
  // FindDisplayMode; true at once when the buffers already have that size.
  bool ResizeSwapChainTarget(int32_t width, int32_t height) override;
  void GetSwapChainBufferSize(int32_t* width, int32_t* height) override;
  bool IsExclusiveFullScreen() override;
  // Enters full screen on `output` when windowed and `on`; leaves it when not
  // `on`. Entering while already in full screen changes nothing.
  bool SetExclusiveFullScreen(bool on, int32_t output) override;
  bool GetContainingOutput(int32_t* output, KtOutputDesc* desc) override;
  int32_t ChooseRestoreAdapter() override { return FindAdapterForWindow(); }
  void EnumerateAdapters() override;
  // Drops and makes again the device, both contexts, the swap chain and every
  // wrapped object, on adapter slot min(adapter, count, 7) (negative: the
  // current one; a slot without an adapter: the backend's default). True when
  // a back-buffer target could be made.
  bool RestoreD3DDevice(int32_t adapter) override;
  void VideoBegin() override;
  void VideoEnd() override;
  // Display-target index 0, current and previous display target refreshed,
  // both contexts' states cleared.
  void EndFrame() override;
  int32_t Present(int32_t sync_interval, uint32_t flags) override;
  bool FinishAndExecuteCommandList(bool execute) override;
  void CopyResource(KtRenderTarget* destination, KtRenderTarget* source) override;
  KtRenderTarget* GetDisplayColorTarget() override { return back_buffer_; }
  KtRenderTarget* GetDisplayDepthTarget() override { return display_depth_; }
  KtRenderTarget* GetRenderColorTarget() override { return render_color_; }
  KtRenderTarget* GetRenderDepthTarget() override { return render_depth_; }
  KtRenderTarget* GetFrameTarget() override { return render_color_; }
  void GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) override;
  float GetTargetAspect(KtRenderTarget* target) override;
  float GetWidthFactor() override { return width_factor_; }
  float GetHeightFactor() override { return height_factor_; }

  // The target around the swap chain's buffer (null while there is none), and
  // the per-frame display targets.
  KtRenderTarget* GetBackBufferTarget() { return back_buffer_; }
  KtRenderTarget* GetCurrentDisplayColorTarget() { return current_display_; }
  KtRenderTarget* GetPreviousDisplayColorTarget() { return previous_display_; }

  // The GPU objects (null while the device is missing after a failed restore).
  platform::GpuDevice* GetDevice() { return device_.get(); }
  platform::GpuContext* GetImmediateContext();
  platform::GpuContext* GetDeferredContext() { return deferred_.get(); }
  platform::GpuSwapChain* GetSwapChain() { return swap_chain_.get(); }
  platform::GpuBackendKind GetBackendKind() const { return backend_; }
  // True when frames reach the window through a swap chain on its surface.
  bool PresentsToSurface() const;
  const KtGraphicServerSettings& settings() const { return settings_; }
  int32_t GetRenderWidth() const { return render_width_; }
  int32_t GetRenderHeight() const { return render_height_; }
  float GetRenderRatioX() const { return render_ratio_x_; }
  float GetRenderRatioY() const { return render_ratio_y_; }
  // 0: displayable targets take the display size's aspect, 1: 4:3, 2: 16:9.
  int32_t GetDisplayMode() const { return display_mode_; }
  platform::GpuFormat GetBackBufferFormat() const { return back_buffer_format_; }

  // Adapters: the backend's, up to `maximum` descriptions written (null: only
  // counted); the list held since EnumerateAdapters and the one in use.
  int32_t GetAdapters(platform::GpuAdapterDesc* descs, int32_t maximum);
  int32_t GetAdapterCount() const { return adapter_count_; }
  const platform::GpuAdapterDesc* GetAdapterDesc(int32_t index) const;
  int32_t GetCurrentAdapter() const { return current_adapter_; }
  // Outputs (the window's displays; the system does not say which adapter
  // drives which, so every adapter lists them). `adapter` -1: the device's.
  int32_t GetOutputs(KtOutputDesc* descs, int32_t maximum, int32_t adapter);
  // The unscaled 60 Hz modes of an output (-1: the one holding the window;
  // none: 0), see KtFilterDisplayModes.
  int32_t GetDisplayModes(KtDisplayMode* modes, int32_t maximum, int32_t output);
  // The output's closest mode to `request`; false without modes.
  bool FindClosestMatchingMode(int32_t output, const KtDisplayMode& request, KtDisplayMode* out);
  // The mode to show a size with: the closest match of the output holding the
  // window (its size replaced by the one asked for), else the first output's
  // listed mode of that size, else that size at 60 Hz. `found` is always set.
  KtDisplayMode FindDisplayMode(int32_t width, int32_t height, bool* found);
  // The adapter whose output shows the largest share of the window (the
  // current one while an output holds the swap chain; 0 when none shows any).
  int32_t FindAdapterForWindow();
  bool HasContainingOutput();
  void GetContainingOutputDesc(KtOutputDesc* desc, bool* found);

  // A window (back-buffer) pixel to a pixel of the display target letterboxed
  // into it (direction 0), or back (direction 1), rounded.
  static void ConvertPoint(int32_t x, int32_t y, const KtRenderTarget* backBuffer, const KtRenderTarget* display,
                           int32_t direction, int32_t* outX, int32_t* outY);

  // Recording into the deferred context (the video thread's playback): the
  // engine's clear callbacks and copies between targets.
  void ClearTarget(KtRenderTarget* target, const float rgba[4]);
  void ClearDepthTarget(KtRenderTarget* target, float depth, uint8_t stencil);
  // Same size and format: an exact copy; otherwise a filtered stretch.
  void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) override;
  void BlitTarget(KtRenderTarget* destination, const platform::GpuRect& destination_rect, KtRenderTarget* source,
                  const platform::GpuRect& source_rect);

  // The back buffer's pixels as packed RGBA rows (the frame presented last
  // until the next frame draws); false without a device.
  bool ReadBackDisplay(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);
  // The same for any colour target (RGBA8 or BGRA8, either form): the work
  // the immediate context was given before is finished first.
  bool ReadBackTarget(KtRenderTarget* target, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);
  // ReadBackDisplay written as a PNG file.
  bool WriteScreenshot(const std::string& path, std::string* error);

  int64_t frame_count() const { return frame_count_; }
  bool in_video() const { return in_video_; }

 private:
  void _FallBackToDefaultSize(platform::GpuSwapChainDesc* desc);
  bool _CreateDevice(int32_t adapter);
  void _ReleaseDevice();
  // A new target around the swap chain's buffer (fatal when there is none).
  KtRenderTarget* _createRenderTargetFromSwapChain();
  // Gives the back-buffer target up (its objects at once, itself deferred).
  void _DropBackBuffer();
  void _SetBackBuffer(KtRenderTarget* target);
  void _ReserveHeaps();
  void _ReleaseHeaps();

  KtGraphicServerSettings settings_;
  platform::Window* window_;
  platform::GpuBackendKind backend_;
  int32_t display_mode_ = 0;
  int32_t window_association_ = 0;
  uint32_t swap_chain_flags_ = 0;  // mode switch allowed (the GPU layer's swap chains need no flag)
  platform::GpuFormat back_buffer_format_ = platform::GpuFormat::kRgba8Unorm;
  float refresh_rate_ = 60.0f;

  platform::GpuAdapterDesc adapters_[kMaxAdapters];
  int32_t adapter_count_ = 0;
  int32_t current_adapter_ = 0;
  platform::GpuAdapterDesc current_adapter_desc_;

  platform::GpuPtr<platform::GpuDevice> device_;
  platform::GpuPtr<platform::GpuContext> deferred_;
  // The last list FinishAndExecuteCommandList ran, until it finishes the next.
  platform::GpuPtr<platform::GpuCommandList> last_list_;
  platform::GpuPtr<platform::GpuSwapChain> swap_chain_;
  int32_t buffer_width_ = 0, buffer_height_ = 0;

  KtRenderTarget* back_buffer_ = nullptr;
  KtRenderTarget* display_depth_ = nullptr;
  KtRenderTarget* render_color_ = nullptr;
  KtRenderTarget* render_depth_ = nullptr;
  int32_t display_target_index_ = 0;
  KtRenderTarget* display_targets_[1] = {};
  KtRenderTarget* current_display_ = nullptr;
  KtRenderTarget* previous_display_ = nullptr;
  // The factories of display_depth_, render_color_ and render_depth_.
  Kt2RenderBuffer* display_depth_buffer_ = nullptr;
  Kt2RenderBuffer* render_color_buffer_ = nullptr;
  Kt2RenderBuffer* render_depth_buffer_ = nullptr;

  int32_t display_width_ = 0, display_height_ = 0;
  int32_t initial_width_ = 0, initial_height_ = 0;
  float width_factor_ = 1.0f, height_factor_ = 1.0f;
  float render_ratio_x_ = 1.0f, render_ratio_y_ = 1.0f;
  int32_t render_width_ = 0, render_height_ = 0;

  void* ioram_ = nullptr;
  void* vram_ = nullptr;
  int64_t ioram_size_ = 0, vram_size_ = 0;
  bool owns_heaps_ = false;

  bool in_video_ = false;
  int64_t frame_count_ = 0;
};

// The backend the next graphic server starts with (the application's choice;
// Vulkan unless told otherwise).
void KtGraphicsSetBackend(platform::GpuBackendKind kind);
platform::GpuBackendKind KtGraphicsGetBackend();
// Whether the next graphic server's device records its calls (on unless told otherwise).
void KtGraphicsSetRecordCalls(bool on);

// The factory the graphics layer registers with the game server.
KtIGraphicServer* KtCreateGraphicServer(const KtGameServerParameters& parameters, platform::Window* window);
