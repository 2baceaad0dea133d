#pragma once
// The logic thread's side of one flash slot. Players live on the window
// thread; every change the game makes to one (goto, placement, colour, child
// overrides, the per-logic-frame advance) becomes one command record posted
// through the window-command poster, which the window thread runs in posting
// order at its next frame. Each record ends with the guard word and the
// window-thread step does nothing without it; a step also checks that its
// slot still holds the player the record names, so a command that outlives
// its player changes nothing.
//
// Child operations name a placed sprite by an id path: up to four
// instance-name hashes (KtStringHash), ended by the first 0; the change goes
// to the player's override record of the last id (kept for sprites placed
// later under that name) and to the sprite the path finds now.
#include <atomic>
#include <cstdint>

class GxFlashPlayer;
class Kt2Texture;

// Up to four instance-name hashes; all 0 means the player itself.
struct GameFlashIdPath {
  uint32_t ids[4] = {};

  static GameFlashIdPath Of(const char* name);
  // Names up to the first null, at most four.
  static GameFlashIdPath Of(const char* const* names, int32_t count);
  uint32_t LastId() const;
};

class GameFlashHandle {
 public:
  static constexpr uint32_t kGuard = 0x12345678;

  // Operations on the player's own placement and state.
  enum PlayerOp : int32_t {
    kPosition,      // f0, f1
    kPositionVec,   // f0-f3
    kScale,         // f0, f1
    kScaleVec,      // f0-f3
    kRotation,      // f0: z, degrees
    kRotationVec,   // f0-f2 degrees
    kColor,         // f0-f3
    kAlpha,         // f0
    kVisible,       // i0
    kActive,        // i0
    kPriority,      // i0
    kLayer,         // i0
    kClipMaskMode,  // i0
    kDraw3D,        // i0
    kDepthTest,     // i0
    kBillboard,     // i0
    kNo3DTransform,    // i0
    kUse3DTransform,   // i0
    k3DPosition,    // f0-f3
    k3DAngles,      // f0-f3 degrees
    k3DScale,       // f0-f3
    kRuby,          // i0 switch, f1 scale
    kTexture,       // i0 entry, texture
    kTextureSource,  // i0 entry, i1 kind, i2 index
    kReserveOverrides,  // i0 capacity
    kPlayerOpCount,
  };
  // Operations on a named child (and its override record).
  enum ChildOp : int32_t {
    kChildVisible,       // i0
    kChildColor,         // f0-f3
    kChildAlpha,         // f0
    kChildPosition,      // f0, f1
    kChildScale,         // f0, f1
    kChildRotation,      // f0 radians
    kChildTexture,       // texture
    kChildTextureIndex,  // i0
    kChildTextureSource,  // i0 kind, i1 index
    kChildTexCoords,     // f0-f3
    kChildBlendType,     // i0
    kChildWriteAlpha,    // i0
    kChildGrayScale,     // i0
    kChildFilterFlag,    // i0
    kChildRestartText,
    kChildScrollFitOnly,  // i0
    kChildOpCount,
  };
  // The values of one operation.
  struct Values {
    union {
      float f[4];
      int32_t i[4];
    };
    Kt2Texture* texture = nullptr;
    Values() : f{} {}
  };

  explicit GameFlashHandle(int32_t slot) : slot_(slot) {}

  // The slot's player, fetched from the manager and kept at the first call
  // that finds one; null while the slot has none.
  GxFlashPlayer* Resolve();
  void Forget() { player_.store(nullptr); }  // the slot's player is going

  // Gotos: 1 when posted. Until the command has run, IsPlayEnd is 0.
  int32_t GotoFrame(int32_t frame, int32_t rebuild);
  // The label's frame is looked up now in the main timeline's data; an unknown
  // label posts nothing (0).
  int32_t GotoLabel(uint32_t label_hash, int32_t rebuild);
  int32_t GotoLabelName(const char* name, int32_t rebuild);
  // 0 while a goto is pending, else whether the main timeline has stopped; 1 without a player.
  int32_t IsPlayEnd();
  // Once per logic frame: this slot's share of frames, the play speed.
  void PostAdvance();
  // PostAdvance of each handle in turn, posted as one command that runs them
  // in that order (one queue entry a frame instead of one a slot).
  static void PostAdvances(GameFlashHandle* const* handles, int32_t count);

  // Posts a player operation; `check_magic`: only for a player that carries
  // the magic word (the vector setters post without the check).
  void PostPlayer(PlayerOp op, const Values& values, bool check_magic = true);
  void PostChild(ChildOp op, const GameFlashIdPath& path, const Values& values);

  int32_t GetSlot() const { return slot_; }
  float GetPlaySpeed() const { return play_speed_; }
  void SetPlaySpeed(float speed) { play_speed_ = speed; }
  bool IsGotoPending() const { return goto_pending_.load() != 0; }

 private:
  static void _RunGoto(void* payload);
  static void _RunAdvance(void* payload);
  static void _RunAdvances(void* payload);
  static void _RunPlayer(void* payload);
  static void _RunChild(void* payload);

  std::atomic<GxFlashPlayer*> player_{nullptr};
  int32_t slot_ = -1;
  float play_speed_ = 1.0f;
  std::atomic<int32_t> goto_pending_{0};
};
