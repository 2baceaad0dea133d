#pragma once
// The text objects of one flash player: made when a timeline places a text
// field, returned when it is replaced, removed or reset. The player's
// listeners hear of every creation and release (screens change fonts there).
#include <cstdint>

class GameFlashTimeline;
class GxFlashPlayer;
class GxFlashTextObject;
struct GameFlashColorTransform;
struct GameFlashMatrix;

class GxFlashTextRepository {
 public:
  explicit GxFlashTextRepository(GxFlashPlayer* player) : player_(player) {}
  ~GxFlashTextRepository();
  GxFlashTextRepository(const GxFlashTextRepository&) = delete;
  GxFlashTextRepository& operator=(const GxFlashTextRepository&) = delete;

  // A new object, set up and appended to the list; the listeners are told.
  // Null when memory runs out.
  GxFlashTextObject* Create(GameFlashTimeline* parent, const char* instance_name, uint16_t character_id,
                            const GameFlashMatrix* matrix, const GameFlashColorTransform* color_transform,
                            bool is_mask);
  // Tells the listeners, unlinks it, releases its font sprites and deletes it.
  void Release(GxFlashTextObject* text);

  GxFlashPlayer* GetPlayer() const { return player_; }
  GxFlashTextObject* First() const { return first_; }
  int32_t Count() const;

 private:
  GxFlashPlayer* player_;
  GxFlashTextObject* first_ = nullptr;
};
