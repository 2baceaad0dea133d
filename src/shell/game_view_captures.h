#pragma once
// The game server's view targets, screen freeze and captures. A capture is a
// still copy of the screen or of one view, taken at a named point of the
// frame, for menu and dialog backgrounds, cross-fades and UI effects; a
// freeze shows the screen capture instead of the live picture.
//
// Three channels (the screen channel, one slot per view 0-2, the half-size
// channel) share four modes: 1 a view after its 3D postprocess (its 3DPP
// node), 2 a view after its post stage (its POST node), 3 the screen at
// INTEGRATE, 4 the screen at DISPLAY. Every switch and request is a posted
// render command; the window thread takes the buffers, and its task phase 4
// displays the shown captures and records the pending copies. The game polls
// the done flags from the next logic frame on.
//
// The screen picture is the graphic server's frame target: the frame's 3D and
// screen layers draw into it and the end of the frame shows it.
#include <atomic>
#include <cstdint>

#include "shell/game_views.h"

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
class RenderCommandQueue;

enum CaptureMode : int32_t {
  kCaptureNone = 0,
  kCaptureView3D = 1,    // a view after its 3D picture and 3D postprocess
  kCaptureViewPost = 2,  // a view after its post stage
  kCaptureScreen = 3,    // the screen before the final 2D layer
  kCaptureFull = 4,      // the screen as displayed
};

// Which captures are displayed: they hide what they cover.
struct DisplayedCaptures {
  bool view_mode1[kGameFrameViewCount] = {};  // a capture of mode 1 of that view
  bool view_mode2[kGameFrameViewCount] = {};  // a capture of mode 2 of that view
  bool mode3 = false;                         // a capture of mode 3 (after INTEGRATE)
  bool mode4 = false;                         // a capture of mode 4 (after DISPLAY)
};
// View n's 2D layers are hidden by its own mode-2 capture and by any of mode 3 or 4.
bool CaptureHidesViewLayers(const DisplayedCaptures& captures, int32_t view);
// The INTEGRATE layer is hidden by a capture of mode 3 or 4, the DISPLAY layer only by mode 4.
bool CaptureHidesIntegrateLayer(const DisplayedCaptures& captures);
bool CaptureHidesDisplayLayer(const DisplayedCaptures& captures);
// View n's 3D scene is covered by its own capture of mode 1 or 2 and by any of mode 3 or 4.
bool CaptureCoversView(const DisplayedCaptures& captures, int32_t view);
// View 0-7 exists: it has its target.
bool ViewTargetExists(const GameViews& views, int32_t view);
// View 0-7 exists and no capture of `captures` covers it: the frame draws it.
bool IsViewDrawnUnder(const DisplayedCaptures& captures, const GameViews& views, int32_t view);

class GameViewCaptures {
 public:
  // `displayed` receives the displayed captures whenever the window thread
  // changes what is shown (the game server keeps it for its draw passes).
  GameViewCaptures(RenderCommandQueue& queue, GameViews& views, DisplayedCaptures* displayed);
  GameViewCaptures(const GameViewCaptures&) = delete;
  GameViewCaptures& operator=(const GameViewCaptures&) = delete;

  // Back to the start values; the buffers held go back to the postprocess server.
  void Reset();

  // --- switches (posted; views 0-2) ---
  void EnableViewTargets();
  void DisableViewTargets();
  // A view without a target takes a full-size work buffer like the screen as its target; its show flag clears.
  void CreateViewTarget(int32_t view);
  // The view's target goes back to the postprocess server; the view no longer exists.
  void DestroyViewTarget(int32_t view);
  void ShowViewTarget(int32_t view);
  void HideViewTarget(int32_t view);
  void FreezeScreen();
  void UnfreezeScreen();

  // --- requests: the done flag clears now, the rest is posted ---
  void RequestCapture3D(int32_t view);    // screen channel, mode 1
  void RequestCapturePost(int32_t view);  // screen channel, mode 2
  void RequestScreenCapture();            // screen channel, mode 3
  void RequestFullCapture();              // screen channel, mode 4
  // The view's own slot (views 0-2), which becomes the last view requested.
  void RequestViewCapture3D(int32_t view);
  void RequestViewCapturePost(int32_t view);
  void RequestViewCaptureScreen(int32_t view);
  void RequestViewCaptureFull(int32_t view);
  // The half-size channel: mode 2 of a view, or mode 4.
  void RequestSmallCapturePost(int32_t view);
  void RequestSmallFullCapture();

  // --- queries (any thread) ---
  bool IsCaptureDone() const;
  // view < 0: the slot of the last view requested.
  bool HasViewCapture(int32_t view) const;
  bool IsSmallCaptureDone() const;
  KtRenderTarget* GetCaptureTexture() const;
  KtRenderTarget* GetViewCaptureTexture(int32_t view) const;
  KtRenderTarget* GetSmallCaptureTexture() const;
  // A capture of mode 1 or 2 of the view waits in some channel that is not done.
  bool IsView3DCapturePending(int32_t view) const;
  // View 0-7 exists and no displayed capture covers it.
  bool IsViewDrawn(int32_t view) const;
  // View 0-2 exists and its post stage is not hidden by its own mode-2 capture or one of mode 3 or 4.
  bool IsViewPostDrawn(int32_t view) const;
  // View 0-2 exists and no displayed capture of mode 3 or 4 covers the screen.
  bool IsViewScreenLive(int32_t view) const;
  // Only with view targets on: null under a displayed capture of mode 3 or 4,
  // the buffer of a displayed mode-2 capture of the view, else its own target.
  KtRenderTarget* GetViewTexture(int32_t view) const;
  // Views 3-7: their own target; views 0-2: the render colour target when the
  // view is the highest-numbered drawn view among 0-2, else null.
  KtRenderTarget* GetLiveSceneTarget(int32_t view) const;
  bool IsFrozen() const { return frozen_.load(std::memory_order_acquire) != 0; }
  bool IsViewTargetShown(int32_t view) const;
  DisplayedCaptures ComputeDisplayed() const;

  // --- window thread, task phase 4 ---
  // Shows the displayed captures: each is copied at its stage's node over the live picture.
  void DrawCapturedViews(KtEnv* env);
  // Each pending capture (screen channel, half-size channel, the slots of
  // views 0 to viewCount - 1) is copied under its mode's node once its source,
  // buffer and node exist; then it is done.
  void RecordCaptures(KtEnv* env);

 private:
  enum : int32_t { kChannelScreen = 0, kChannelSmall = 1, kChannelView0 = 2, kChannelCount = 5 };
  struct Channel {
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> view{-1};
    std::atomic<int32_t> done{0};
    std::atomic<KtRenderTarget*> buffer{nullptr};
  };
  enum Op : int32_t {
    kOpTargetsOn,
    kOpTargetsOff,
    kOpCreateTarget,
    kOpDestroyTarget,
    kOpShow,
    kOpHide,
    kOpFreeze,
    kOpUnfreeze,
    kOpRequest,
  };
  struct Command {
    GameViewCaptures* self;
    int32_t op;
    int32_t channel;
    int32_t mode;
    int32_t view;
  };

  void _Post(int32_t op, int32_t channel = 0, int32_t mode = 0, int32_t view = 0);
  void _Request(int32_t channel, int32_t mode, int32_t view);
  void _RequestViewSlot(int32_t view, int32_t mode);
  static void _RunCommand(void* payload);
  void _Apply(const Command& command);
  void _Publish();
  // The screen picture (the graphic server's frame target).
  static KtRenderTarget* _ScreenTarget();
  KtRenderTarget* _SourceTarget(int32_t mode, int32_t view) const;
  KtPassNode* _ModeNode(int32_t mode, int32_t view) const;
  static int32_t _Shift(int32_t channel) { return channel == kChannelSmall ? 1 : 0; }
  // View 0-2's own slot is displayed: the view exists and its show flag is set.
  bool _IsSlotShown(int32_t view) const;
  // The displayed capture's buffer of `mode` for view 0-2 (screen channel while frozen, else the view's shown slot).
  KtRenderTarget* _DisplayedViewBuffer(int32_t mode, int32_t view) const;
  KtRenderTarget* _DisplayedScreenBuffer(int32_t mode, bool slots) const;
  const Channel& _ViewSlot(int32_t view) const;

  RenderCommandQueue& queue_;
  GameViews& views_;
  DisplayedCaptures* displayed_;
  Channel channels_[kChannelCount];
  std::atomic<int32_t> last_view_requested_{-1};
  std::atomic<int32_t> shown_[kGameFrameViewCount] = {};
  std::atomic<int32_t> frozen_{0};
};
