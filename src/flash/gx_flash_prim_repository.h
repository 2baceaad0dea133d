#pragma once
// The shape objects of one flash player: creates them when a shape is placed,
// deletes them when released, and tells the player's listeners of both.
#include <cstdint>

class GxFlashPlayer;
class GxFlashPrimObject;
class GameFlashTimeline;

class GxFlashPrimRepository {
 public:
  // `player` may be null (tests): then no listener is told.
  explicit GxFlashPrimRepository(GxFlashPlayer* player) : player_(player) {}
  ~GxFlashPrimRepository();  // deletes the prims still live
  GxFlashPrimRepository(const GxFlashPrimRepository&) = delete;
  GxFlashPrimRepository& operator=(const GxFlashPrimRepository&) = delete;

  // A new prim set up and appended to the list; null when memory is out.
  // matrix9: 3 x 3 rows; color8: multiply rgba, add rgba; either may be null.
  GxFlashPrimObject* Create(GameFlashTimeline* parent, const char* name, uint16_t character_id, const float* matrix9,
                            const float* color8, bool is_mask);
  // Unlinks the prim when it is listed and deletes it either way.
  void Release(GxFlashPrimObject* prim);

  GxFlashPrimObject* first() const { return first_; }
  int32_t count() const;
  GxFlashPlayer* player() const { return player_; }

 private:
  GxFlashPlayer* player_;
  GxFlashPrimObject* first_ = nullptr;
};
