#pragma once
// ProgWorldController: the glue between the program world's field (scene
// kind 4) and the story script. It waits until the field is ready, hands
// control to the player whenever the script gives the scene back, turns
// the player's turn into a numbered label the script jumps to, and while
// the player walks lets the field's characters act on their own at random.
//
// The story runtime makes it for a scene of kind 4 (state 1), sets `go`
// when the script hands the scene back, and steps it once per logic frame
// with the field and what it needs of the story (ProgWorldStory).
#include <cstdint>

struct KtRandom;
class ProgWorldManager;
class ProgWorldChara;

// What the controller reads and asks of the story runtime; the base is a
// story with no characters and no flags that ignores every request.
class ProgWorldStory {
 public:
  virtual ~ProgWorldStory() = default;
  virtual void ClearWaitMark() {}
  virtual int32_t GetFlag(int32_t /*n*/) { return 0; }
  virtual void SetPadTrigger(int32_t /*on*/) {}
  virtual void JumpToNumberedLabel(int32_t /*label*/) {}
  // A script character slot (0-31): its character id (-1 none) and its pose
  // (mode 2 plain animation, 3 facing a map object, 4 facing a character;
  // the animation kind; a direction, an object id or a character id).
  struct Pose {
    int32_t mode = 0;
    int32_t animation = 0;
    int32_t target = 0;
  };
  virtual int32_t GetSlotChara(int32_t /*slot*/) { return -1; }
  virtual Pose GetSlotPose(int32_t /*slot*/) { return {}; }
  // The scene value that forbids the fourth ambient action when not 0.
  virtual int32_t GetSceneValue() { return 0; }
};

class ProgWorldController {
 public:
  enum State : int32_t {
    kStateNone = 0,
    kStateWaitField = 1,
    kStateWaitScript = 2,
    kStateGiveControl = 5,
    kStatePlayer = 6,
  };
  enum Ambient : int32_t {
    kAmbientStart = 0,
    kAmbientWait = 1,
    kAmbientActing = 2,
    kAmbientCancel = 3,
  };
  static constexpr int32_t kSlotCount = 32;
  static constexpr int32_t kSelectionFlag = 153;
  // The pose animation kind of a character that stays out of the ambient play.
  static constexpr int32_t kStillAnimation = 19;

  // Draws from `random` (the game's generator when null).
  explicit ProgWorldController(KtRandom* random = nullptr) : random_(random) {}

  void Clear();
  void Step(ProgWorldManager& world, ProgWorldStory& story);
  void StepAmbient(ProgWorldManager& world, ProgWorldStory& story);

  // The two look directions of a character id for the ambient look (0, 0
  // for an id without its own).
  static void GetLookDirections(int32_t chara, int32_t out[2]);

  int32_t state = 0;
  int32_t go = 0;
  int32_t ambient_state = 0;
  int32_t ambient_timer = 0;
  int32_t ambient_chara = -1;
  int32_t skip_control = 0;

 private:
  int32_t _Random(int32_t n);
  void _ReturnToPose(ProgWorldManager& world, ProgWorldChara& chara, const ProgWorldStory::Pose& pose);

  KtRandom* random_;
};
