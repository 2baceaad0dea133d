#pragma once
// WrdExplorePointer: the pointer of free exploration, stepped by the
// exploration scene's controller while the player explores. The map's
// selectable objects that the exploration camera sees (their markers, where
// the stage's object entries place them, projected onto the screen:
// `TansakuManager::ProjectObject`) are gathered from left to right; left and
// right step the pointer from one to the next (round), and the search cursor
// stands on the pointed object's marker, following it while the camera
// moves. An object the stage gives no place, or the camera does not see, is
// not pointed at; with nothing in sight the objects are looked for again
// each frame. Decide investigates the object under the pointer. The
// pointer drives the exploration HUD through the facade each frame (the
// search cursor with the object's name, the camera arrows, the guide line;
// the line before exploration closes its window); an investigation shows
// the medals left there and the decided target's marks, and once they have
// played the investigation is posted to exploration as its event, which ends
// it (the story jumps to the object's label).
//
// Logic thread only; what it works on is passed in by its owner.
#include <cstdint>

class AdvUiManager;
class GameCamera;
class ObjModelManager;
class TansakuManager;

class WrdExplorePointer {
 public:
  static constexpr int32_t kMaxObjects = 16;

  struct Input {
    bool left = false, right = false, decide = false;
  };
  // What a step did, for its owner's log and the scripted input's events.
  enum Step : int32_t { kNothing = 0, kPointed = 1, kInvestigated = 2, kPosted = 3 };

  // A new exploration: the objects are gathered again on the next step and
  // the pointer starts on the first.
  void Restart() { phase_ = kGather; }
  // One logic frame of exploration that has no event yet, seen through the
  // exploration camera.
  Step Update(const Input& input, AdvUiManager& hud, TansakuManager& tansaku, ObjModelManager& objects,
              const GameCamera& camera);

  // The object under the pointer (-1: none) and the cursor's place on the
  // virtual screen (the screen's middle with nothing to point at).
  int32_t GetPointedObject() const { return count_ > 0 ? objects_[cursor_].id : -1; }
  float GetSpotX() const { return spot_[0]; }
  float GetSpotY() const { return spot_[1]; }
  int32_t GetObjectCount() const { return count_; }
  // The medals the last investigation found.
  int32_t GetMedalsFound() const { return medals_found_; }

 private:
  enum Phase : int32_t { kGather = 0, kPointing = 1, kDeciding = 2 };
  void _Gather(ObjModelManager& objects, const TansakuManager& tansaku, const GameCamera& camera);
  // The cursor on the pointed object's marker as the camera sees it now
  // (kept where it was while the marker is out of sight).
  void _Follow(const TansakuManager& tansaku, const GameCamera& camera);
  void _Point(AdvUiManager& hud, TansakuManager& tansaku) const;

  int32_t phase_ = kGather;
  struct Seen {
    int32_t id;
    float x, y;
  };
  Seen objects_[kMaxObjects] = {};
  float spot_[2] = {960.0f, 540.0f};
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  int32_t medals_found_ = 0;
  int32_t mark_frames_ = 0;
};
