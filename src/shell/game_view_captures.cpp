#include "shell/game_view_captures.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "kernel/engine_servers.h"
#include "postprocess/postprocess_server.h"
#include "shell/render_command_queue.h"

namespace {

bool IsFrameView(int32_t view) { return view >= 0 && view < kGameFrameViewCount; }

// Node kinds 1 (larger key first) and 3 take their last command at the lowest key.
bool PlaysLargestKeyFirst(const KtPassNode* node) { return node->sort_mode == 1 || node->sort_mode == 3; }

// A captured picture shown at a stage: on top of what the node drew before it.
void RecordDisplayCopy(KtEnv* env, KtPassNode* node, KtRenderTarget* buffer, KtRenderTarget* destination) {
  if (node == nullptr) return;
  KtPostprocessServer::CopyTargetAt(env, node, buffer, destination, PlaysLargestKeyFirst(node) ? 0.0f : FLT_MAX);
}

void ReleaseBuffer(KtRenderTarget* buffer) {
  if (buffer == nullptr) return;
  if (KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance()) postprocess->ReleaseWorkBufferOf(buffer, 0);
}

KtRenderTarget* AcquireBuffer(KtRenderTarget* like, int32_t shift) {
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  return postprocess != nullptr && like != nullptr ? postprocess->AcquireWorkBufferLike(like, shift) : nullptr;
}

}  // namespace

bool CaptureHidesViewLayers(const DisplayedCaptures& captures, int32_t view) {
  const bool own = IsFrameView(view) && captures.view_mode2[view];
  return own || captures.mode3 || captures.mode4;
}

bool CaptureHidesIntegrateLayer(const DisplayedCaptures& captures) { return captures.mode3 || captures.mode4; }

bool CaptureHidesDisplayLayer(const DisplayedCaptures& captures) { return captures.mode4; }

bool CaptureCoversView(const DisplayedCaptures& captures, int32_t view) {
  const bool own = IsFrameView(view) && (captures.view_mode1[view] || captures.view_mode2[view]);
  return own || captures.mode3 || captures.mode4;
}

bool ViewTargetExists(const GameViews& views, int32_t view) {
  return view >= 0 && view < kGameViewSlotCount && views.GetViewTarget(view) != nullptr;
}

bool IsViewDrawnUnder(const DisplayedCaptures& captures, const GameViews& views, int32_t view) {
  return ViewTargetExists(views, view) && !CaptureCoversView(captures, view);
}

GameViewCaptures::GameViewCaptures(RenderCommandQueue& queue, GameViews& views, DisplayedCaptures* displayed)
    : queue_(queue), views_(views), displayed_(displayed) {}

void GameViewCaptures::Reset() {
  for (Channel& channel : channels_) {
    ReleaseBuffer(channel.buffer.exchange(nullptr));
    channel.pending = 0;
    channel.view = -1;
    channel.done = 0;
  }
  last_view_requested_ = -1;
  for (auto& shown : shown_) shown = 0;
  frozen_ = 0;
  _Publish();
}

// --- posting -----------------------------------------------------------------

void GameViewCaptures::_Post(int32_t op, int32_t channel, int32_t mode, int32_t view) {
  const Command command{this, op, channel, mode, view};
  queue_.Post(&GameViewCaptures::_RunCommand, &command, sizeof(command));
}

void GameViewCaptures::_RunCommand(void* payload) {
  Command command;
  std::memcpy(&command, payload, sizeof(command));
  if (command.self != nullptr) command.self->_Apply(command);
}

void GameViewCaptures::EnableViewTargets() { _Post(kOpTargetsOn); }
void GameViewCaptures::DisableViewTargets() { _Post(kOpTargetsOff); }
void GameViewCaptures::CreateViewTarget(int32_t view) {
  if (IsFrameView(view)) _Post(kOpCreateTarget, 0, 0, view);
}
void GameViewCaptures::DestroyViewTarget(int32_t view) {
  if (IsFrameView(view)) _Post(kOpDestroyTarget, 0, 0, view);
}
void GameViewCaptures::ShowViewTarget(int32_t view) {
  if (IsFrameView(view)) _Post(kOpShow, 0, 0, view);
}
void GameViewCaptures::HideViewTarget(int32_t view) {
  if (IsFrameView(view)) _Post(kOpHide, 0, 0, view);
}
void GameViewCaptures::FreezeScreen() { _Post(kOpFreeze); }
void GameViewCaptures::UnfreezeScreen() { _Post(kOpUnfreeze); }

void GameViewCaptures::_Request(int32_t channel, int32_t mode, int32_t view) {
  channels_[channel].done.store(0, std::memory_order_release);
  _Post(kOpRequest, channel, mode, view);
}

void GameViewCaptures::RequestCapture3D(int32_t view) { _Request(kChannelScreen, kCaptureView3D, view); }
void GameViewCaptures::RequestCapturePost(int32_t view) { _Request(kChannelScreen, kCaptureViewPost, view); }
void GameViewCaptures::RequestScreenCapture() { _Request(kChannelScreen, kCaptureScreen, -1); }
void GameViewCaptures::RequestFullCapture() { _Request(kChannelScreen, kCaptureFull, -1); }

void GameViewCaptures::RequestViewCapture3D(int32_t view) { _RequestViewSlot(view, kCaptureView3D); }
void GameViewCaptures::RequestViewCapturePost(int32_t view) { _RequestViewSlot(view, kCaptureViewPost); }
void GameViewCaptures::RequestViewCaptureScreen(int32_t view) { _RequestViewSlot(view, kCaptureScreen); }
void GameViewCaptures::RequestViewCaptureFull(int32_t view) { _RequestViewSlot(view, kCaptureFull); }

void GameViewCaptures::_RequestViewSlot(int32_t view, int32_t mode) {
  if (!IsFrameView(view)) return;
  last_view_requested_.store(view, std::memory_order_release);
  _Request(kChannelView0 + view, mode, view);
}

void GameViewCaptures::RequestSmallCapturePost(int32_t view) { _Request(kChannelSmall, kCaptureViewPost, view); }
void GameViewCaptures::RequestSmallFullCapture() { _Request(kChannelSmall, kCaptureFull, -1); }

// --- the commands on the window thread -----------------------------------------

void GameViewCaptures::_Apply(const Command& command) {
  const int32_t view = command.view;
  switch (command.op) {
    case kOpTargetsOn:
      views_.SetViewTargetsOn(1);
      break;
    case kOpTargetsOff:
      views_.SetViewTargetsOn(0);
      break;
    case kOpCreateTarget:
      if (views_.GetViewTarget(view) == nullptr) {
        views_.SetViewTarget(view, AcquireBuffer(_ScreenTarget(), 0));
        shown_[view] = 0;
      }
      break;
    case kOpDestroyTarget:
      ReleaseBuffer(views_.GetViewTarget(view));
      views_.SetViewTarget(view, nullptr);
      break;
    case kOpShow:
      shown_[view] = 1;
      break;
    case kOpHide:
      shown_[view] = 0;
      break;
    case kOpFreeze:
      frozen_.store(1, std::memory_order_release);
      break;
    case kOpUnfreeze:
      frozen_.store(0, std::memory_order_release);
      break;
    case kOpRequest: {
      if (command.channel < 0 || command.channel >= kChannelCount) break;
      Channel& channel = channels_[command.channel];
      channel.pending = command.mode;
      channel.view = view;
      // The old buffer goes back first, so that the new one may be the same.
      ReleaseBuffer(channel.buffer.exchange(nullptr));
      channel.buffer = AcquireBuffer(_SourceTarget(command.mode, view), _Shift(command.channel));
      break;
    }
    default:
      break;
  }
  _Publish();
}

void GameViewCaptures::_Publish() {
  if (displayed_ != nullptr) *displayed_ = ComputeDisplayed();
}

// --- sources, nodes and what is displayed ------------------------------------------

KtRenderTarget* GameViewCaptures::_ScreenTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetFrameTarget() : nullptr;
}

KtRenderTarget* GameViewCaptures::_SourceTarget(int32_t mode, int32_t view) const {
  switch (mode) {
    case kCaptureView3D:
    case kCaptureViewPost:
      if (view < 0 || view >= kGameViewSlotCount) return nullptr;
      return views_.GetViewOutputTarget(view, _ScreenTarget());
    case kCaptureScreen:
    case kCaptureFull:
      return _ScreenTarget();
    default:
      return nullptr;
  }
}

KtPassNode* GameViewCaptures::_ModeNode(int32_t mode, int32_t view) const {
  switch (mode) {
    case kCaptureView3D:
      return view >= 0 && view < kGameViewSlotCount ? views_.GetView3dppNode(view) : nullptr;
    case kCaptureViewPost:
      return view >= 0 && view < kGameViewSlotCount ? views_.GetViewPostNode(view) : nullptr;
    case kCaptureScreen:
      return views_.Get2DCamera();
    case kCaptureFull:
      return views_.GetFront2DCamera();
    default:
      return nullptr;
  }
}

bool GameViewCaptures::_IsSlotShown(int32_t view) const {
  return ViewTargetExists(views_, view) && IsViewTargetShown(view);
}

bool GameViewCaptures::IsViewTargetShown(int32_t view) const {
  return IsFrameView(view) && shown_[view].load(std::memory_order_acquire) != 0;
}

const GameViewCaptures::Channel& GameViewCaptures::_ViewSlot(int32_t view) const {
  return channels_[kChannelView0 + view];
}

DisplayedCaptures GameViewCaptures::ComputeDisplayed() const {
  DisplayedCaptures d;
  auto mark = [&d](int32_t mode, int32_t view) {
    if (mode == kCaptureView3D && IsFrameView(view)) d.view_mode1[view] = true;
    if (mode == kCaptureViewPost && IsFrameView(view)) d.view_mode2[view] = true;
    if (mode == kCaptureScreen) d.mode3 = true;
    if (mode == kCaptureFull) d.mode4 = true;
  };
  const Channel& screen = channels_[kChannelScreen];
  if (IsFrozen()) mark(screen.done, screen.view);
  for (int32_t view = 0; view < kGameFrameViewCount; ++view)
    if (_IsSlotShown(view)) mark(_ViewSlot(view).done, view);
  return d;
}

KtRenderTarget* GameViewCaptures::_DisplayedViewBuffer(int32_t mode, int32_t view) const {
  const Channel& screen = channels_[kChannelScreen];
  if (IsFrozen() && screen.done == mode && screen.view == view) return screen.buffer;
  const Channel& slot = _ViewSlot(view);
  if (_IsSlotShown(view) && slot.done == mode) return slot.buffer;
  return nullptr;
}

KtRenderTarget* GameViewCaptures::_DisplayedScreenBuffer(int32_t mode, bool slots) const {
  const Channel& screen = channels_[kChannelScreen];
  if (IsFrozen() && screen.done == mode) return screen.buffer;
  if (!slots) return nullptr;
  for (int32_t view = 0; view < kGameFrameViewCount; ++view)
    if (_IsSlotShown(view) && _ViewSlot(view).done == mode) return _ViewSlot(view).buffer;
  return nullptr;
}

// --- queries ----------------------------------------------------------------------

bool GameViewCaptures::IsCaptureDone() const { return channels_[kChannelScreen].done.load() != 0; }

bool GameViewCaptures::HasViewCapture(int32_t view) const {
  if (view < 0) view = last_view_requested_.load();
  return IsFrameView(view) && _ViewSlot(view).done.load() != 0;
}

bool GameViewCaptures::IsSmallCaptureDone() const { return channels_[kChannelSmall].done.load() != 0; }

KtRenderTarget* GameViewCaptures::GetCaptureTexture() const { return channels_[kChannelScreen].buffer; }

KtRenderTarget* GameViewCaptures::GetViewCaptureTexture(int32_t view) const {
  if (view < 0) view = last_view_requested_.load();
  return IsFrameView(view) ? _ViewSlot(view).buffer.load() : nullptr;
}

KtRenderTarget* GameViewCaptures::GetSmallCaptureTexture() const { return channels_[kChannelSmall].buffer; }

bool GameViewCaptures::IsView3DCapturePending(int32_t view) const {
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const Channel& channel = channels_[i];
    const int32_t pending = channel.pending;
    if ((pending == kCaptureView3D || pending == kCaptureViewPost) && channel.view == view && channel.done == 0)
      return true;
  }
  return false;
}

bool GameViewCaptures::IsViewDrawn(int32_t view) const { return IsViewDrawnUnder(ComputeDisplayed(), views_, view); }

bool GameViewCaptures::IsViewPostDrawn(int32_t view) const {
  return IsFrameView(view) && ViewTargetExists(views_, view) && !CaptureHidesViewLayers(ComputeDisplayed(), view);
}

bool GameViewCaptures::IsViewScreenLive(int32_t view) const {
  const DisplayedCaptures d = ComputeDisplayed();
  return IsFrameView(view) && ViewTargetExists(views_, view) && !d.mode3 && !d.mode4;
}

KtRenderTarget* GameViewCaptures::GetViewTexture(int32_t view) const {
  if (views_.IsViewTargetsOn() == 0 || view < 0 || view >= kGameViewSlotCount) return nullptr;
  const DisplayedCaptures d = ComputeDisplayed();
  if (d.mode3 || d.mode4) return nullptr;
  if (IsFrameView(view) && d.view_mode2[view]) return _DisplayedViewBuffer(kCaptureViewPost, view);
  return views_.GetViewTarget(view);
}

KtRenderTarget* GameViewCaptures::GetLiveSceneTarget(int32_t view) const {
  if (view < 0 || view >= kGameViewSlotCount) return nullptr;
  if (!IsFrameView(view)) return views_.GetViewTarget(view);
  const DisplayedCaptures d = ComputeDisplayed();
  for (int32_t higher = view + 1; higher < kGameFrameViewCount; ++higher)
    if (IsViewDrawnUnder(d, views_, higher)) return nullptr;
  if (!IsViewDrawnUnder(d, views_, view)) return nullptr;
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetRenderColorTarget() : nullptr;
}

// --- task phase 4 ---------------------------------------------------------------

void GameViewCaptures::DrawCapturedViews(KtEnv* env) {
  KtRenderTarget* screen = _ScreenTarget();
  const DisplayedCaptures d = ComputeDisplayed();
  // 3D stage: a view's mode-1 capture over its 3D picture.
  for (int32_t view = 0; view < kGameFrameViewCount; ++view) {
    if (!ViewTargetExists(views_, view) || CaptureHidesViewLayers(d, view)) continue;
    if (KtRenderTarget* buffer = _DisplayedViewBuffer(kCaptureView3D, view))
      RecordDisplayCopy(env, views_.GetView3dppNode(view), buffer, views_.GetViewOutputTarget(view, screen));
  }
  // Post stage; with view targets on, mode-2 captures are shown through GetViewTexture instead.
  if (views_.IsViewTargetsOn() == 0) {
    for (int32_t view = 0; view < kGameFrameViewCount; ++view) {
      if (!ViewTargetExists(views_, view) || d.mode3 || d.mode4) continue;
      if (KtRenderTarget* buffer = _DisplayedViewBuffer(kCaptureViewPost, view))
        RecordDisplayCopy(env, views_.GetViewPostNode(view), buffer, screen);
    }
  }
  // Integrate stage: a shown mode-4 slot wins over the mode-3 slots.
  if (KtRenderTarget* buffer = _DisplayedScreenBuffer(kCaptureScreen, !d.mode4))
    RecordDisplayCopy(env, views_.Get2DCamera(), buffer, screen);
  // Display stage.
  if (KtRenderTarget* buffer = _DisplayedScreenBuffer(kCaptureFull, true))
    RecordDisplayCopy(env, views_.GetFront2DCamera(), buffer, screen);
}

void GameViewCaptures::RecordCaptures(KtEnv* env) {
  // The screen channel, the half-size channel, then views 0 to viewCount - 1: the channels' own order.
  const int32_t end = kChannelView0 + std::min(views_.GetViewCount(), kGameFrameViewCount);
  for (int32_t index = 0; index < end; ++index) {
    Channel& channel = channels_[index];
    const int32_t mode = channel.pending;
    if (mode < kCaptureView3D || mode > kCaptureFull) continue;
    KtRenderTarget* source = _SourceTarget(mode, channel.view);
    KtPassNode* node = _ModeNode(mode, channel.view);
    // A request made while its source did not exist takes its buffer once the
    // source does, and copies from the next frame on: a buffer lent this late
    // may have served this frame's passes (a chain's scratch) after the node
    // the copy would go to.
    if (channel.buffer.load() == nullptr) {
      channel.buffer = AcquireBuffer(source, _Shift(index));
      continue;
    }
    KtRenderTarget* buffer = channel.buffer;
    if (env == nullptr || source == nullptr || node == nullptr || buffer == nullptr) continue;  // tried next frame
    // The copy comes last in its node, so it takes the picture the node leaves.
    KtPostprocessServer::CopyTargetAt(env, node, source, buffer, PlaysLargestKeyFirst(node) ? -FLT_MAX : FLT_MAX);
    channel.done.store(mode, std::memory_order_release);
    channel.pending = 0;
  }
  _Publish();
}
