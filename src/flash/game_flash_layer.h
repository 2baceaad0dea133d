#pragma once
// What a flash timeline displays: the base of every displayed object
// (GameFlashLayerObject: timelines, shapes, texts) and the depth table
// (GameFlashLayer) in which a timeline's frame tags place, move and remove them.
#include <cstdint>

#include "flash/game_flash_draw_params.h"
#include "formats/game_flash_format.h"

struct KtPassNode;
class GameFlashTimeline;
class GameFlashTimelineHost;
class GameFlashSpriteTimeline;

class GameFlashLayerObject {
 public:
  GameFlashLayerObject();
  virtual ~GameFlashLayerObject();
  GameFlashLayerObject(const GameFlashLayerObject&) = delete;
  GameFlashLayerObject& operator=(const GameFlashLayerObject&) = delete;

  // Parent null, not in use, own parameters back to their defaults. Objects
  // that live in a repository or pool are handed back to it by their Reset.
  virtual void Reset();
  virtual void Update() {}
  virtual void Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key);
  // size_xy: two floats; with merge each keeps the larger of its value and the object's.
  virtual void GetSize(float* size_xy, bool merge);
  virtual void RestartText() {}
  virtual void SetScrollFitOnly(int32_t value);

  GameFlashLayerObject* GetLink() const { return link_; }
  void SetLink(GameFlashLayerObject* link) { link_ = link; }
  GameFlashTimeline* GetParent() const { return parent_; }
  void SetParent(GameFlashTimeline* parent) { parent_ = parent; }
  bool IsInUse() const { return in_use_ != 0; }
  void SetInUse(bool in_use) { in_use_ = in_use ? 1 : 0; }
  // The object's transform, colour transform and override fields.
  GameFlashDrawParams& OwnParams() { return own_params_; }
  const GameFlashDrawParams& OwnParams() const { return own_params_; }
  // Copies a placing or moving tag's transforms into the own parameters.
  void SetOwnMatrix(const GameFlashMatrix& matrix);
  void SetOwnColorTransform(const GameFlashColorTransform& color);

 protected:
  GameFlashLayerObject* link_ = nullptr;
  GameFlashTimeline* parent_ = nullptr;
  int32_t in_use_ = 0;
  GameFlashDrawParams own_params_;
};

// One depth of a depth table; it may hold one object of each kind at once.
struct GameFlashDepthEntry {
  GameFlashLayerObject* shape = nullptr;
  GameFlashLayerObject* text = nullptr;
  GameFlashSpriteTimeline* sprite = nullptr;
  uint16_t clip_depth = 0;  // not 0: the objects here are a mask up to this flash depth
};

class GameFlashLayer {
 public:
  // `count` depth slots; flash depth d uses index d - 1.
  GameFlashLayer(GameFlashTimelineHost* host, uint16_t count);
  ~GameFlashLayer();
  GameFlashLayer(const GameFlashLayer&) = delete;
  GameFlashLayer& operator=(const GameFlashLayer&) = delete;

  // Each replaces the object of its kind at the index (reset back to its
  // repository or pool), sets the entry's clip depth (0: none) and stores the
  // new object, or null when none could be made. Returns the new object.
  GameFlashLayerObject* PlaceShape(GameFlashTimeline* timeline, uint16_t depth_index, uint16_t character_id,
                                   const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                   uint16_t clip_depth, const char* name);
  GameFlashLayerObject* PlaceText(GameFlashTimeline* timeline, uint16_t depth_index, uint16_t character_id,
                                  const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                  uint16_t clip_depth, const char* name);
  GameFlashSpriteTimeline* PlaceSprite(GameFlashTimeline* timeline, uint16_t depth_index, uint16_t character_id,
                                       const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                       uint16_t clip_depth, const char* name);
  // Copies the given transforms (null: keep) into every object at the index.
  void MoveDepth(uint16_t depth_index, const GameFlashMatrix* matrix, const GameFlashColorTransform* color);
  // Clears the clip depth and releases all three objects at the index.
  void RemoveDepth(uint16_t depth_index);
  // Releases the object of one kind (3 shape, 4 text, 5 sprite) at the index;
  // other kinds release nothing.
  void RemoveKind(uint16_t depth_index, uint8_t kind);
  void RemoveAll();

  void UpdateAll();
  void RestartTextAll();
  void SetScrollFitOnlyAll(int32_t value);
  void GetSizeAll(float* size_xy);
  GameFlashSpriteTimeline* FindSprite(uint32_t name_hash) const;
  GameFlashSpriteTimeline* FindSpriteByName(const char* name) const;
  // Draws every object in depth order, objects under a mask with bit 0x1000.
  void Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key);

  uint16_t GetCount() const { return count_; }
  // The entry at an index (null when out of range or nothing was placed yet).
  const GameFlashDepthEntry* GetEntry(uint16_t depth_index) const;

 private:
  GameFlashDepthEntry* EnsureEntries();
  // Places a shape or a text field (`text`) in its member of the depth entry.
  GameFlashLayerObject* PlaceObject(bool text, GameFlashTimeline* timeline, uint16_t depth_index,
                                    uint16_t character_id, const GameFlashMatrix* matrix,
                                    const GameFlashColorTransform* color, uint16_t clip_depth, const char* name);

  GameFlashTimelineHost* host_;
  GameFlashDepthEntry* entries_ = nullptr;  // made at the first placement
  uint16_t count_;
};
