#pragma once
// Offscreen drawing in render tests: a frame's recorded commands run on the
// immediate context, and a colour target read back as RGBA8 rows.
#include <cstdint>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "kernel/dynamic_packet.h"

namespace q7test {

// Runs every command `env` recorded, in recording order; the number that drew.
inline int32_t RunRecordedCommands(KtGraphicServer* server, KtEnv& env, KtDynamicPacket* packet,
                                   int32_t* count = nullptr) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Begin(server->GetDevice(), server->GetImmediateContext(), packet);
  int32_t drawn = 0, total = 0;
  for (KtDrawCommand* cmd = env.commands().first; cmd != nullptr; cmd = cmd->next, ++total)
    drawn += cmd->callback(cmd, cmd->pipeline, cmd->payload()) != 0;
  executor.End();
  if (count != nullptr) *count = total;
  return drawn;
}

// The target's pixels as RGBA8, width x height x 4 bytes; zeros when it
// cannot be read or has another size.
inline std::vector<uint8_t> ReadBackRgba(KtGraphicServer* server, KtRenderTarget* target, int32_t width,
                                         int32_t height) {
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!server->ReadBackTarget(target, &rgba, &w, &h) || w != width || h != height)
    return std::vector<uint8_t>(size_t(width) * size_t(height) * 4);
  return rgba;
}

}  // namespace q7test
