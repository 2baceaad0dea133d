#pragma once
// How the layers below the shell hand work to the window thread. The render
// command queue lives in the shell, above the text, flash and sprite layers
// whose setters must run on the window thread at its next frame; the shell
// installs a poster over its queue at start-up. With none installed a post
// runs at once on the calling thread (tests, tools).
#include <cstddef>
#include <cstdint>

class KtWindowCommandPoster {
 public:
  using Function = void (*)(void* payload);
  virtual ~KtWindowCommandPoster() = default;
  // Runs function(copy of the size bytes of payload) on the window thread at
  // its next frame; false when the command could not be queued.
  virtual bool Post(Function function, const void* payload, size_t size) = 0;
  // A number that moves with every command queued: two equal readings mean
  // nothing was posted between them. Posters that keep no count answer with a
  // number that moves at every reading.
  virtual uint64_t PostSerial();
};

void KtSetWindowCommandPoster(KtWindowCommandPoster* poster);  // null: run at once
KtWindowCommandPoster& KtGetWindowCommandPoster();
