#pragma once
// AdvPictures: the picture packages the adventure screens put on parts of
// their flash players (key items, present and costume icons, backlog faces).
// A screen asks for a package by path and, once it has loaded, shows the
// first texture of one of its entries on a named child of a flash slot.
//
// The base has no packages: every request is refused (-1), which the screens
// take as a package that is missing (no picture, never a wait). Game() asks
// the package manager and draws through the game's flash manager.
#include <cstdint>

class AdvPictures {
 public:
  enum State : int32_t { kLoading = 0, kLoaded = 1, kMissing = -1 };

  virtual ~AdvPictures() = default;
  // A handle, or -1 when the request is refused.
  virtual int32_t Request(const char* /*path*/) { return -1; }
  // A package kept whole inside a loaded package (its entry `entry`, such as
  // one name picture of a language's set), requested from memory: a handle,
  // or -1 when the outer package is not loaded or has no such entry.
  virtual int32_t RequestEntry(int32_t /*package*/, const char* /*entry*/) { return -1; }
  virtual int32_t GetState(int32_t /*handle*/) const { return kMissing; }
  // The first texture of the package's resource entry `entry` ("texture.srd"
  // when null) on child `child` of the flash slot; nothing when absent.
  virtual void ShowOnChild(int32_t /*handle*/, const char* /*entry*/, int32_t /*slot*/, const char* /*child*/) {}
  // The first texture of the package's "texture.srd" as texture `index` of
  // the flash slot (a picture layer's picture); nothing when absent.
  virtual void ShowAsTexture(int32_t /*handle*/, int32_t /*slot*/, int32_t /*index*/) {}
  virtual void Release(int32_t /*handle*/) {}

  static AdvPictures& Game();
};

// No picture packages (never null).
inline AdvPictures& NoAdvPictures() {
  static AdvPictures none;
  return none;
}
