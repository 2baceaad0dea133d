#pragma once
// Which logic frame the screen shows. The logic thread runs at its own 60 Hz
// while the window thread draws as fast as it can: on a loaded machine the
// window thread falls behind by several logic frames, so "a few window frames
// after the logic thread asked" may still show a frame from before it asked.
// The picture tests take their frame once the screen shows the asking logic
// frame: the game server's presented frame marker names the logic frame whose
// commands the picture on the screen holds (IsLogicFrameOnScreen). The older
// way counts kDrawFrames window frames after the asking frame's commands ran
// (ShownLogicFrame).
#include <cstdint>

#include "kernel/game_server.h"
#include "shell/render_command_queue.h"

namespace q7test {

// Window frames the display needs after the logic frame's commands ran.
inline constexpr int kDrawFrames = 3;

// Logic thread: the logic frame now running (the marker at its end carries it).
inline uint64_t CurrentLogicFrame() { return RenderCommandQueue::Instance().logic_frame_counter(); }

// Window thread: the commands of logic frame `frame` have run.
inline bool HasRunLogicFrame(uint64_t frame) {
  const uint64_t executed = RenderCommandQueue::Instance().executed_frame_marker();
  return executed != UINT64_MAX && executed >= frame;
}

// Window thread: the logic frame whose commands the picture last presented
// holds (UINT64_MAX before the first, or without a game server).
inline uint64_t PresentedLogicFrame() {
  const KtGameServer* server = KtGameServer::GetInstance();
  return server != nullptr ? server->presented_frame_marker() : UINT64_MAX;
}

// Window thread, after a window frame: the screen shows logic frame `frame` or
// a later one, so a picture read now holds what that logic frame asked for.
inline bool IsLogicFrameOnScreen(uint64_t frame) {
  const uint64_t presented = PresentedLogicFrame();
  return presented != UINT64_MAX && presented >= frame;
}

// Window thread: counts the window frames since the asking logic frame's
// commands ran; true once the display shows that logic frame.
class ShownLogicFrame {
 public:
  // Call once after each window frame while a picture is asked for.
  bool Shown(uint64_t asked) {
    if (!HasRunLogicFrame(asked)) {
      frames_ = 0;
      return false;
    }
    return ++frames_ > kDrawFrames;
  }
  void Reset() { frames_ = 0; }

 private:
  int frames_ = 0;
};

}  // namespace q7test
