#pragma once
// The draw commands one render environment recorded into a pass node this frame,
// as the kernel hands them from the window thread to the video thread. The
// command record itself belongs to the graphics core.
#include <cstdint>

struct KtDrawCommand;

// A node's command list: first and last command and how many there are.
struct KtDrawCommandList {
  KtDrawCommand* first = nullptr;
  KtDrawCommand* last = nullptr;
  int32_t count = 0;
};
