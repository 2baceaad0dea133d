#pragma once
// The engine servers that live in layers above the kernel (graphics core,
// input, sound and movie, postprocess), as the game server sees them. Each
// layer's real server derives from its interface here; the game server creates
// them through factories that the layers register (KtEngineServerFactories),
// and reaches them through these pointers. A server that was never created is
// null and every caller tests for it.
#include <cstdint>

namespace platform {
class Window;
}
struct KtGameServerParameters;
struct KtEnv;

// A GPU render target of the graphics core (colour or depth), opaque here.
struct KtRenderTarget;

// Result codes of KtIGraphicServer::Present, as the engine knows them.
enum : int32_t {
  kKtPresentOk = 0,
  kKtPresentOccluded = 0x087A0001,
  kKtPresentDeviceRemoved = static_cast<int32_t>(0x887A0005),
  kKtPresentDeviceReset = static_cast<int32_t>(0x887A0007),
};
// Present flag: only test whether the window is visible, show nothing.
enum : uint32_t { kKtPresentTest = 0x1 };

struct KtOutputDesc {
  int32_t left, top, right, bottom;  // desktop rectangle of the output
  int32_t attached;
};

class KtIGraphicServer {
 public:
  virtual ~KtIGraphicServer() = default;
  virtual int32_t GetDisplayWidth() = 0;
  virtual int32_t GetDisplayHeight() = 0;
  // Sets the display size; the render size follows from its scale factors and
  // every display-bound target is resized.
  virtual void SetDisplaySize(int32_t width, int32_t height) = 0;
  // Swap-chain buffers (keeps count, format, flags; re-creates the back-buffer
  // target); false on failure; nothing when the size is already that.
  virtual bool ResizeSwapChainBuffers(int32_t width, int32_t height) = 0;
  virtual bool ResizeSwapChainTarget(int32_t width, int32_t height) = 0;
  virtual void GetSwapChainBufferSize(int32_t* width, int32_t* height) = 0;
  virtual bool IsExclusiveFullScreen() = 0;
  // Enters or leaves exclusive full screen on an output (-1: the system chooses).
  virtual bool SetExclusiveFullScreen(bool on, int32_t output) = 0;
  // The output that holds the swap chain's window; false when there is none.
  virtual bool GetContainingOutput(int32_t* output, KtOutputDesc* desc) = 0;
  virtual int32_t ChooseRestoreAdapter() = 0;
  virtual void EnumerateAdapters() = 0;
  virtual bool RestoreD3DDevice(int32_t adapter) = 0;
  virtual void VideoBegin() = 0;
  virtual void VideoEnd() = 0;
  virtual void EndFrame() = 0;
  // Presents the back buffer; the result is one of kKtPresent* or another failure code.
  virtual int32_t Present(int32_t sync_interval, uint32_t flags) = 0;
  // Closes the deferred context's command list and, when `execute`, runs it on
  // the immediate context. False when closing failed.
  virtual bool FinishAndExecuteCommandList(bool execute) = 0;
  // Immediate copy (the window thread's capture after executing the frame).
  virtual void CopyResource(KtRenderTarget* destination, KtRenderTarget* source) = 0;
  // A copy recorded into the deferred context while the video thread plays a
  // frame back; a stretch when the sizes differ. The default suits servers
  // without a deferred context.
  virtual void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) { CopyResource(destination, source); }
  virtual KtRenderTarget* GetDisplayColorTarget() = 0;
  virtual KtRenderTarget* GetDisplayDepthTarget() = 0;
  virtual KtRenderTarget* GetRenderColorTarget() = 0;
  virtual KtRenderTarget* GetRenderDepthTarget() = 0;
  virtual KtRenderTarget* GetFrameTarget() = 0;
  virtual void GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) = 0;
  // Height over width as a bound target reports it (a displayable target
  // follows the display's aspect whatever its own size); by default its size's.
  virtual float GetTargetAspect(KtRenderTarget* target) {
    int32_t width = 0, height = 0;
    GetTargetSize(target, &width, &height);
    return width > 0 && height > 0 ? float(height) / float(width) : 1.0f;
  }
  // Current display size over the size the server was created with.
  virtual float GetWidthFactor() = 0;
  virtual float GetHeightFactor() = 0;
};

class KtIPostprocessServer {
 public:
  virtual ~KtIPostprocessServer() = default;
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void RefreshTargetSizes() = 0;
  // A plain copy of one target into another, recorded into a pass node of `env`.
  virtual void CopyTarget(KtEnv* env, KtRenderTarget* source, KtRenderTarget* destination) = 0;
  virtual KtRenderTarget* GetFinalTarget() = 0;
  virtual KtRenderTarget* GetCaptureTexture(int32_t index) = 0;  // ring of four
};

class KtIPadServer {
 public:
  virtual ~KtIPadServer() = default;
  virtual void Update() = 0;
  virtual void SetFocus(int32_t focus) = 0;
  virtual void RequestRescan() = 0;
};

class KtIMouseServer {
 public:
  virtual ~KtIMouseServer() = default;
  virtual void SetDisplaySize(int32_t width, int32_t height) = 0;
  virtual void Update() = 0;
  virtual void EndFrame() = 0;
  virtual void SetFocus(int32_t focus) = 0;
};

class KtIKeyboardServer {
 public:
  virtual ~KtIKeyboardServer() = default;
  virtual void Update() = 0;
};

class KtISoundServer {
 public:
  virtual ~KtISoundServer() = default;
  virtual void Update() = 0;
  virtual void SecondStep() = 0;
  // The sound output failed for good (reported once per run by the game server).
  virtual bool HasCriticalOutputFailure() = 0;
};

// The servers in force (null until created).
struct KtEngineServers {
  KtIGraphicServer* graphic = nullptr;
  KtIPostprocessServer* postprocess = nullptr;
  KtIPadServer* pad = nullptr;
  KtIMouseServer* mouse = nullptr;
  KtIKeyboardServer* keyboard = nullptr;
  KtISoundServer* sound = nullptr;
};
KtEngineServers& KtGetEngineServers();

// Factories the upper layers register at start-up (null: that server is not
// created). Each gets the game server's copy of the start-up parameters.
struct KtEngineServerFactories {
  KtIGraphicServer* (*graphic)(const KtGameServerParameters& parameters, platform::Window* window) = nullptr;
  KtIPostprocessServer* (*postprocess)(const KtGameServerParameters& parameters) = nullptr;
  KtIPadServer* (*pad)(const KtGameServerParameters& parameters) = nullptr;
  KtIMouseServer* (*mouse)(const KtGameServerParameters& parameters) = nullptr;
  KtIKeyboardServer* (*keyboard)(const KtGameServerParameters& parameters) = nullptr;
  KtISoundServer* (*sound)(const KtGameServerParameters& parameters) = nullptr;
};
KtEngineServerFactories& KtGetEngineServerFactories();
