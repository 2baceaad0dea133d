#pragma once
// WrdExplorePointer: the pointer of free exploration, stepped by the
// exploration scene's controller while the player explores. Until the 3D
// stage draws its objects and the free camera walks among them, the map's
// selectable objects stand at spots along the screen's middle line, in the
// order of their numbers: left and right step the pointer from one to the
// next (round), decide investigates the one under it. The pointer drives the
// exploration HUD through the facade each frame (the search cursor on its
// spot with the object's name, the camera arrows, the guide line; the line
// before exploration closes its window); an investigation shows
// the medals left there and the decided target's marks, and once they have
// played the investigation is posted to exploration as its event, which ends
// it (the story jumps to the object's label).
//
// Logic thread only; what it works on is passed in by its owner.
#include <cstdint>

class AdvUiManager;
class ObjModelManager;
class TansakuManager;

class WrdExplorePointer {
 public:
  static constexpr int32_t kMaxObjects = 16;
  // The HUD's spot line and its screen.
  static constexpr float kScreenWidth = 1920.0f;
  static constexpr float kSpotY = 540.0f;

  struct Input {
    bool left = false, right = false, decide = false;
  };
  // What a step did, for its owner's log and the scripted input's events.
  enum Step : int32_t { kNothing = 0, kPointed = 1, kInvestigated = 2, kPosted = 3 };

  // A new exploration: the objects are gathered again on the next step and
  // the pointer starts on the first.
  void Restart() { phase_ = kGather; }
  // One logic frame of exploration that has no event yet.
  Step Update(const Input& input, AdvUiManager& hud, TansakuManager& tansaku, ObjModelManager& objects);

  // The object under the pointer (-1: none) and its spot.
  int32_t GetPointedObject() const { return count_ > 0 ? objects_[cursor_] : -1; }
  float GetSpotX() const;
  int32_t GetObjectCount() const { return count_; }
  // The medals the last investigation found.
  int32_t GetMedalsFound() const { return medals_found_; }

 private:
  enum Phase : int32_t { kGather = 0, kPointing = 1, kDeciding = 2 };
  void _Gather(ObjModelManager& objects);
  void _Point(AdvUiManager& hud, TansakuManager& tansaku) const;

  int32_t phase_ = kGather;
  int32_t objects_[kMaxObjects] = {};
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  int32_t medals_found_ = 0;
  int32_t mark_frames_ = 0;
};
