#pragma once
// How a font sprite's setters reach the window thread. The text layer sits
// below the shell that owns the render command queue, so the shell installs
// a poster over its queue at start-up; with none installed a post runs at once
// (tests, tools).
#include <cstddef>

class GameFontSpritePoster {
 public:
  using Function = void (*)(void* payload);
  virtual ~GameFontSpritePoster() = default;
  // Runs function(copy of payload) on the window thread at its next frame.
  virtual bool Post(Function function, const void* payload, size_t size) = 0;
};

void SetGameFontSpritePoster(GameFontSpritePoster* poster);  // null: run at once
GameFontSpritePoster& GetGameFontSpritePoster();
