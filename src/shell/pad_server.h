#pragma once
// The game's pad server: the engine's, except that its update does nothing.
// The window frame's pad update therefore reads no pads; the logic thread
// calls the engine's own update (KtPadServer::Update) once per logic frame in
// WaitNextFrame, so pads change only between two logic frames.
#include "media/pad_server.h"

class PadServer : public KtPadServer {
 public:
  void Update() override {}
};
