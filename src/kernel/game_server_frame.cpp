// The game server's frame: BeginFrame, EndFrame with the back-buffer blit, the
// hand-over to the video thread, the paced present and the message pump; and
// the point mappings that share the blit's letterbox geometry.
#include <atomic>
#include <vector>

#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/game.h"
#include "kernel/game_server.h"
#include "kernel/engine_services.h"
#include "kernel/job_server.h"
#include "kernel/task_server.h"
#include "kernel/timer.h"
#include "kernel/video_thread.h"

namespace {

std::atomic<int32_t> g_frame_counter{0};
std::atomic<int32_t> g_frame_sync_mode{0};
std::atomic<int32_t> g_summed_present_intervals{0};

// The letterbox geometry of a frame target shown in a display target: the
// scale of each axis and the share of each axis taken by bars.
struct Letterbox {
  float sx, sy;  // frame size over display size
  float h, g;    // bars left and right (h), top and bottom (g), as a share of the axis
  float frame_width, frame_height;
};

bool GetLetterbox(Letterbox* box) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr) return false;
  KtRenderTarget* display = graphic->GetDisplayColorTarget();
  KtRenderTarget* frame = graphic->GetFrameTarget();
  if (display == nullptr || frame == nullptr) return false;
  int32_t display_width = 0, display_height = 0, frame_width = 0, frame_height = 0;
  graphic->GetTargetSize(display, &display_width, &display_height);
  graphic->GetTargetSize(frame, &frame_width, &frame_height);
  // Empty targets have no geometry (and would divide by zero).
  if (display_width <= 0 || display_height <= 0 || frame_width <= 0 || frame_height <= 0) return false;
  box->frame_width = float(frame_width);
  box->frame_height = float(frame_height);
  box->sx = box->frame_width / float(display_width);
  box->sy = box->frame_height / float(display_height);
  box->h = box->sy > box->sx ? 1.0f - box->sx / box->sy : 0.0f;
  box->g = box->sx > box->sy ? 1.0f - box->sy / box->sx : 0.0f;
  return true;
}

int32_t Round(float value) { return int32_t(value + 0.5f); }

}  // namespace

int32_t KtGetFrameCounter() { return g_frame_counter.load(std::memory_order_relaxed); }
int32_t KtGetFrameSyncMode() { return g_frame_sync_mode.load(std::memory_order_relaxed); }
int32_t KtGetSummedPresentIntervals() { return g_summed_present_intervals.load(std::memory_order_relaxed); }

KtPoint2i KtFramePointToDisplay(KtPoint2i point) {
  Letterbox box;
  if (!GetLetterbox(&box)) return KtPoint2i{0, 0};
  const float mx = -0.5f * box.h * box.frame_width;
  const float my = -0.5f * box.g * box.frame_height;
  return KtPoint2i{Round(((1.0f - box.h) * float(point.x) - mx) / box.sx),
                   Round(((1.0f - box.g) * float(point.y) - my) / box.sy)};
}

KtPoint2i KtDisplayPointToFrame(KtPoint2i point) {
  Letterbox box;
  if (!GetLetterbox(&box)) return KtPoint2i{0, 0};
  const float mx = -0.5f * box.h * box.frame_width;
  const float my = -0.5f * box.g * box.frame_height;
  return KtPoint2i{Round((box.sx * float(point.x) + mx) / (1.0f - box.h)),
                   Round((box.sy * float(point.y) + my) / (1.0f - box.g))};
}

KtPoint2i KtBasePointToDisplay(KtPoint2i point) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  const float width_factor = graphic != nullptr ? graphic->GetWidthFactor() : 1.0f;
  const float height_factor = graphic != nullptr ? graphic->GetHeightFactor() : 1.0f;
  return KtPoint2i{int32_t(float(point.x) * width_factor), int32_t(float(point.y) * height_factor)};
}

void KtBaseRectToDisplay(float* destination, const float* source) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  const float width_factor = graphic != nullptr ? graphic->GetWidthFactor() : 1.0f;
  const float height_factor = graphic != nullptr ? graphic->GetHeightFactor() : 1.0f;
  destination[0] = source[0] * width_factor;
  destination[1] = source[1] * height_factor;
  destination[2] = source[2] * width_factor;
  destination[3] = source[3] * height_factor;
}

// The final spin's step: a processor pause (the spin is the wake-up slack at
// most, nothing on a busy machine).
void KtGameServer::PaceYield() { PaceSpinStep(); }

void KtGameServer::PaceSleep(uint64_t microseconds) { SleepForMicroseconds(microseconds); }

bool KtGameServer::_IsFinished() {
  // Without an application object the quit flag decides.
  KtGame* game = KtGame::GetInstance();
  return game != nullptr ? game->IsFinished() != 0 : IsQuitRequested() != 0;
}

void KtGameServer::BeginFrame() {
  KtIRenderService& render = KtGetRenderService();
  KtEngineServers& servers = KtGetEngineServers();
  if (main_env_ != nullptr) render.BeginEnvFrame(main_env_);
  for (KtEnv* worker : worker_envs_) {
    if (worker != nullptr) render.AttachWorker(worker, main_env_);
  }
  RefreshFocus();
  if (servers.pad != nullptr) servers.pad->Update();
  if (servers.mouse != nullptr) {
    if (servers.graphic != nullptr)
      servers.mouse->SetDisplaySize(servers.graphic->GetDisplayWidth(), servers.graphic->GetDisplayHeight());
    servers.mouse->Update();
  }
  if (servers.keyboard != nullptr) servers.keyboard->Update();
  // The debug interface's and the job server's per-frame hooks do nothing.
  if (servers.postprocess != nullptr) servers.postprocess->BeginFrame();
  KtGetFrameHooks().BeginFrame();
}

void KtGameServer::EndFrame(int32_t sync_mode) {
  KtIRenderService& render = KtGetRenderService();
  KtIFileService& files = KtGetFileService();
  KtEngineServers& servers = KtGetEngineServers();
  KtEnv* env = main_env_;  // the window thread's environment

  files.UpdateFileServer();
  if (servers.sound != nullptr) servers.sound->Update();
  KtGetFrameHooks().EndFrame();

  if (env != nullptr) render.PushState(env);
  // The debug text and windows draw into the frame target: the blit below
  // copies it onto the display target over anything drawn there before.
  if (env != nullptr && servers.graphic != nullptr)
    render.BeginDisplayDrawing(env, servers.graphic->GetFrameTarget(), servers.graphic->GetRenderDepthTarget());
  KtGetTextService().Flush();
  if (servers.mouse != nullptr) servers.mouse->EndFrame();
  if (servers.sound != nullptr) servers.sound->SecondStep();
  BlitToBackBuffer();
  if (env != nullptr) render.PopState(env);

  if (!_IsFinished()) HandOverToVideoThread(env);
  files.RunMiddlewareServer();
  DispatchWindowEvents();
  if (KtJobServer* jobs = KtJobServer::GetInstance()) jobs->WaitFrameJobs(1);
  WaitVideoThread();
  ExecuteCommandList();
  files.UpdateFileServer();

  const int32_t presented = Present(sync_mode);
  previous_end_time_ = current_end_time_;
  current_end_time_ = GetTimeMicroseconds();
  ++frame_counter_;
  summed_present_intervals_ += presented;
  g_frame_counter.store(frame_counter_, std::memory_order_relaxed);
  g_frame_sync_mode.store(sync_mode, std::memory_order_relaxed);
  g_summed_present_intervals.store(summed_present_intervals_, std::memory_order_relaxed);

  PumpMessages();

  if (servers.postprocess != nullptr) servers.postprocess->EndFrame();
  if (KtJobServer* jobs = KtJobServer::GetInstance()) jobs->EndFrame();
  if (servers.graphic != nullptr) servers.graphic->EndFrame();
  KtGetTextService().ResetFrame();
  if (main_env_ != nullptr) render.EndEnvFrame(main_env_);
  for (KtEnv* worker : worker_envs_) {
    if (worker != nullptr) render.EndEnvFrame(worker);
  }
  KtGetVideoResourceService().Rotate();
  if (KtDynamicPacketServer* packets = KtDynamicPacketServer::GetInstance()) packets->EndFrame();

  if (!_IsFinished()) StartVideoPlayback();
  if (KtTaskServer* tasks = KtTaskServer::GetInstance()) tasks->DeleteDeadTasks();
}

void KtGameServer::BlitToBackBuffer() {
  KtEngineServers& servers = KtGetEngineServers();
  Letterbox box;
  if (!GetLetterbox(&box)) return;
  KtRenderTarget* display = servers.graphic->GetDisplayColorTarget();
  KtRenderTarget* frame = servers.graphic->GetFrameTarget();
  const float c = box.sy > box.sx ? 1.0f - box.sx / box.sy : 0.0f;
  const float d = box.sx > box.sy ? 1.0f - box.sy / box.sx : 0.0f;
  if (box.sx == box.sy || (c == 0.0f && d == 0.0f)) {
    if (servers.postprocess != nullptr) servers.postprocess->CopyTarget(main_env_, frame, display);
    return;
  }
  if (main_env_ != nullptr) KtGetRenderService().DrawLetterbox(main_env_, frame, display, c, d);
}

void KtGameServer::ExecuteCommandList() {
  KtEngineServers& servers = KtGetEngineServers();
  // A window change that rebuilds targets or the device makes this frame's drawing stale.
  const bool pending = (pending_requests_ & (kKtRequestDisplaySize | kKtRequestDeviceRecreation)) != 0;
  if (pending) DropVideoCommandLists();
  if (servers.graphic == nullptr) return;
  const bool executed = servers.graphic->FinishAndExecuteCommandList(!pending);
  if (executed && !pending) back_buffer_frame_marker_ = playing_frame_marker_;
  if (!pending && servers.postprocess != nullptr) {
    servers.graphic->CopyResource(servers.postprocess->GetCaptureTexture(frame_counter_ & 3),
                                  servers.postprocess->GetFinalTarget());
  }
}

int32_t KtGameServer::Present(int32_t sync_mode) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  const uint32_t flags = occluded_ ? uint32_t{kKtPresentTest} : 0u;
  int32_t result = kKtPresentOk;
  // The interval passed stays 0 in a window: the wait below paces the frames.
  // The window's vertical sync lets its swap chain wait for the refresh inside
  // the present, so that wait mostly finds the frame already over.
  if (window_ != nullptr) window_->SetVerticalSync(sync_mode >= 1 && sync_mode <= 3);
  if (sync_mode >= 1 && sync_mode <= 3) {
    if (graphic != nullptr) result = graphic->Present(graphic->IsExclusiveFullScreen() ? 1 : 0, flags);
    // Unpaced, the frames come as fast as the one driving them asks.
    while (!present_unpaced_) {
      uint64_t elapsed = 0;
      if (frame_clock_state_ == 1) {
        elapsed = GetTimeMicroseconds() - last_present_time_;
      } else if (frame_clock_state_ == 2) {
        elapsed = held_time_ - last_present_time_;
      }
      // Whole frames elapsed, in single precision; compared as a float, since
      // truncation to a whole number reaches sync_mode exactly when the value does.
      const float frames = float(double(elapsed) / kKtFrameLengthMicroseconds);
      if (frames >= float(sync_mode)) break;
      // Sleep while the mark is further off than a wake-up can be late, spin
      // the rest (on a busy machine sleep to the mark). A held clock does not
      // move: only the spin's steps remain.
      const double remaining =
          frame_clock_state_ == 1 ? double(sync_mode) * kKtFrameLengthMicroseconds - double(elapsed) : 0.0;
      PaceWaitStep(
          remaining, double(GetPaceSpinMicroseconds()), [this](uint64_t us) { PaceSleep(us); },
          [this] { PaceYield(); });
    }
  } else if (graphic != nullptr) {
    result = graphic->Present(0, flags);
  }
  presented_frame_marker_.store(back_buffer_frame_marker_);
  frame_clock_state_ = 1;
  last_present_time_ = held_time_ = GetTimeMicroseconds();
  _NotePresent(sync_mode);
  if (result >= 0) {
    occluded_ = result == kKtPresentOccluded ? 1 : 0;
  } else if (result == kKtPresentDeviceRemoved || result == kKtPresentDeviceReset) {
    RequestDeviceRecreation(-1);
  }
  ApplyPendingWindowChanges();
  return sync_mode;
}

void KtGameServer::_NotePresent(int32_t sync_mode) {
  if (sync_mode != 1 || present_unpaced_) {
    paced_present_count_ = 0;
    return;
  }
  if (paced_presents_.empty()) paced_presents_.resize(size_t{kPacedPresentsKept});
  paced_presents_[size_t(paced_present_count_ % kPacedPresentsKept)] = last_present_time_;
  ++paced_present_count_;
}

KtPresentPacing KtGameServer::PresentPacing(int32_t window, int32_t skip) const {
  const int64_t kept = paced_present_count_ < kPacedPresentsKept ? paced_present_count_ : kPacedPresentsKept;
  std::vector<uint64_t> times(static_cast<size_t>(kept));
  for (int64_t i = 0; i < kept; ++i) {
    times[size_t(i)] = paced_presents_[size_t((paced_present_count_ - kept + i) % kPacedPresentsKept)];
  }
  return SummarizePresentPeriods(times.data(), int32_t(kept), window, skip, kKtFrameLengthMicroseconds);
}

void KtGameServer::PumpMessages() {
  KtISoundServer* sound = KtGetEngineServers().sound;
  if (!audio_failure_reported_ && sound != nullptr && sound->HasCriticalOutputFailure()) {
    PostWindowEvent(kKtWindowEventAudioFailed);
    audio_failure_reported_ = 1;
    DispatchWindowEvents();
  }
  if (window_ != nullptr) window_->PumpMessages();
}

void KtGameServer::HandOverToVideoThread(KtEnv* env) {
  handed_frame_marker_ = drawn_frame_marker_;
  if (video_thread_ != nullptr) video_thread_->HandOver(env, worker_envs_, kKtGameServerWorkerCount, main_packet_);
}

void KtGameServer::StartVideoPlayback() {
  playing_frame_marker_ = handed_frame_marker_;
  if (video_thread_ != nullptr) video_thread_->StartPlayback();
}

void KtGameServer::WaitVideoThread() {
  if (video_thread_ != nullptr) video_thread_->WaitReady();
}

void KtGameServer::DropVideoCommandLists() {
  if (video_thread_ != nullptr) video_thread_->DropCommandLists();
}

void KtGameServer::RunFinalFrame() {
  BeginFrame();
  EndFrame(1);
  RequestWindowMode(0);
  ApplyPendingWindowChanges();
}
