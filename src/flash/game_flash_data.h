#pragma once
// Data objects: one per record of a flash file section, pointing into the image.
// They own only the tables they allocate. Built once when the file is read
// (after it was checked whole, so nothing here bounds-checks the image again)
// and read-only while players run; several players share them.
#include <cstddef>
#include <cstdint>

class GameFlashTagData;
class GameFlashTagPlaceObject;
class GameFlashTagPlaceObject2;
class GameFlashTagRemoveObject;
class GameFlashTagRemoveObject2;
class GameFlashTagDoAction;
class GameFlashTagDoInitAction;

class GameFlashData {
 public:
  explicit GameFlashData(const uint8_t* record);
  virtual ~GameFlashData() = default;
  GameFlashData(const GameFlashData&) = delete;
  GameFlashData& operator=(const GameFlashData&) = delete;

  // Prepares what the object derives from its record; false only when memory ran out.
  virtual bool Build() { return true; }

  const uint8_t* GetRecord() const { return record_; }
  const uint8_t* GetBody() const { return body_; }
  uint32_t GetCharacterId() const;  // header offset 0
  uint32_t GetBodySize() const;     // header offset 4
  uint16_t GetElementCount() const;  // header offset 10: frames or quads
  uint16_t GetDepthCount() const;    // header offset 12: depth slots of a timeline

 protected:
  const uint8_t* record_;
  const uint8_t* body_;
};

// A place record: one sprite instance slot, naming a sprite record by index.
class GameFlashPlaceData : public GameFlashData {
 public:
  using GameFlashData::GameFlashData;
  bool Build() override;
  uint16_t GetSpriteIndex() const { return sprite_index_; }

 private:
  uint16_t sprite_index_ = 0;
};

// A texture record: only its existence counts (one texture slot).
class GameFlashTextureData : public GameFlashData {
 public:
  using GameFlashData::GameFlashData;
};

// One quad of a shape record (24 bytes in the image).
struct GameFlashQuad {
  int32_t texture_slot;  // negative: flat colour
  uint32_t color;        // 0xRRGGBBAA
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};

// A shape record: its quads.
class GameFlashShapeData : public GameFlashData {
 public:
  using GameFlashData::GameFlashData;
  ~GameFlashShapeData() override;
  bool Build() override;

  uint32_t GetQuadCount() const { return quad_count_; }
  // Pointer to quad i's 24 bytes in the image (i below the quad count).
  const uint8_t* GetQuadRecord(uint32_t i) const { return quads_[i]; }
  GameFlashQuad GetQuad(uint32_t i) const;

 private:
  const uint8_t** quads_ = nullptr;
  uint32_t quad_count_ = 0;
};

// A text field record: rectangle, colour, alignment, font height, line spacing
// and the initial text (a NUL-terminated 8-bit string in the text section).
class GameFlashTextData : public GameFlashData {
 public:
  using GameFlashData::GameFlashData;
  bool Build() override;

  const uint8_t* GetTextRecord() const { return text_record_; }
  const char* GetInitialText() const { return initial_text_; }
  void SetInitialText(const char* text) { initial_text_ = text; }
  uint64_t GetInitialTextOffset() const;  // record offset 32

  uint32_t GetColor() const;       // 0xRRGGBBAA
  int32_t GetLeft() const;
  int32_t GetTop() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  uint8_t GetAlignment() const;    // 0 left, 1 right, 2 centre
  uint16_t GetFontHeightTwips() const;
  uint16_t GetLineSpacingRaw() const;  // x 0.4 = the printer's line spacing

 private:
  const uint8_t* text_record_ = nullptr;
  const char* initial_text_ = nullptr;
};

// One frame of a timeline: its record, label and tag objects.
struct GameFlashFrame {
  const uint8_t* record = nullptr;
  const char* label = nullptr;  // null when the label is empty
  uint32_t label_hash = 0;      // 0 without a label
  const uint8_t* first_tag = nullptr;
  uint16_t tag_count = 0;
  // One entry per tag record in tag order: the tag object of a handled code,
  // null for any other; null itself when the frame has no tags.
  GameFlashTagData** tag_list = nullptr;
  // Tag objects by code, each array sized exactly (null when none).
  GameFlashTagPlaceObject* place_objects = nullptr;
  GameFlashTagPlaceObject2* place_objects2 = nullptr;
  GameFlashTagRemoveObject* remove_objects = nullptr;
  GameFlashTagRemoveObject2* remove_objects2 = nullptr;
  GameFlashTagDoAction* do_actions = nullptr;
  GameFlashTagDoInitAction* do_init_actions = nullptr;

  uint32_t GetTagBlockSize() const;  // 0: the end frame
  bool IsEndFrame() const { return GetTagBlockSize() == 0; }
};

// A timeline record (a sprite or the main timeline): its frames, the end frame included.
class GameFlashTimelineData : public GameFlashData {
 public:
  using GameFlashData::GameFlashData;
  ~GameFlashTimelineData() override;
  bool Build() override;

  uint32_t GetFrameCount() const { return frame_count_; }
  const GameFlashFrame& GetFrame(uint32_t n) const { return frames_[n]; }
  // The first frame carrying a label with that hash, or -1. Unlabelled frames
  // are skipped, so 0 matches nothing.
  int32_t FindFrameByLabelHash(uint32_t hash) const;
  int32_t FindFrameByLabel(const char* name) const;

 private:
  GameFlashFrame* frames_ = nullptr;
  uint32_t frame_count_ = 0;
};
