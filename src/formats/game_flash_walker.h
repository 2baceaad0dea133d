#pragma once
// The one walk over a flash file's structure (game_flash_format.h): sections,
// their records, a timeline's frames, a frame's tags, a tag's actions, and the
// bodies of the records and tags the player acts on. Each step checks every
// offset, count and length against the bytes it was given and, when something
// does not fit, writes one line naming where and what into a fault and returns
// false. The walkers hand out views into the image; nothing is copied.
//
// The walk is as lenient as the player: bytes after the last section, record,
// frame, tag or action are allowed and counted (`trailing()`), so that a
// reader that must account for every byte can refuse them itself. What the
// game demands on top of the layout (every section present, a main timeline,
// depths and character ids in range) is the file check's business
// (game_flash_file_check.h).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// A fault report: a caller-given buffer and the timeline place being walked
// ("sprite 2, frame 3, tag 1: "). The place is kept as numbers and written
// out only when something fails: a large file has many tags. With a buffer of
// size 0 a fault is only reported by `false`.
class GameFlashWalkFault {
 public:
  GameFlashWalkFault(char* reason, size_t reason_size);

  // Failures from now on are prefixed with "KIND INDEX: " (kind null: none).
  void At(const char* kind, uint32_t index);
  void AtFrame(uint32_t frame);
  void AtTag(uint32_t tag);
  void Nowhere() { At(nullptr, 0); }

  // Writes the place and the formatted text; returns false, for `return Fail(...)`.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool FailV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

 private:
  char* reason_;
  size_t reason_size_;
  const char* kind_ = nullptr;
  uint32_t index_ = 0;
  int64_t frame_ = -1, tag_ = -1;
};

struct GameFlashSectionView {
  uint32_t index = 0;  // in file order
  uint32_t type = 0;
  uint32_t record_count = 0;
  uint32_t unused = 0;           // header offset 12
  const uint8_t* body = nullptr;  // the first record
  size_t size = 0;               // bytes after the header
};

struct GameFlashRecordView {
  uint32_t index = 0;
  uint32_t id = 0;  // the character id of sprite timelines
  uint16_t unused8 = 0, elements = 0, depths = 0, unused14 = 0;
  const uint8_t* header = nullptr;
  const uint8_t* body = nullptr;
  uint32_t body_size = 0;
};

struct GameFlashFrameView {
  uint32_t index = 0;
  const uint8_t* header = nullptr;
  uint16_t header_size = 0;
  uint16_t tag_count = 0;
  const char* label = nullptr;  // NUL-terminated inside the header
  size_t label_size = 0;
  const uint8_t* tags = nullptr;
  uint32_t tag_block_size = 0;
};

struct GameFlashTagView {
  uint32_t index = 0;
  uint16_t code = 0;
  uint16_t length = 0;
  const uint8_t* body = nullptr;
};

struct GameFlashActionView {
  uint32_t index = 0;
  uint8_t code = 0;
  uint8_t unused = 0;  // byte 1
  uint16_t length = 0;
  const uint8_t* data = nullptr;
};

// What the walkers below share: `count` items laid one after another in
// `size` bytes at `data`. Call Next() `count()` times; stop at the first false.
class GameFlashRunWalker {
 public:
  uint32_t count() const { return count_; }
  // Bytes after the items walked so far.
  size_t trailing() const { return size_ - at_; }

 protected:
  GameFlashRunWalker(const uint8_t* data, size_t size, uint32_t count, GameFlashWalkFault* fault)
      : data_(data), size_(size), count_(count), fault_(fault) {}
  const uint8_t* here() const { return data_ + at_; }
  // Moves past the item just read.
  bool Step(size_t bytes) {
    at_ += bytes;
    ++next_;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  uint32_t count_;
  GameFlashWalkFault* fault_;
  uint32_t next_ = 0;
  size_t at_ = 0;
};

// The file header and the section headers, each section checked to lie inside
// the file.
class GameFlashSectionWalker : public GameFlashRunWalker {
 public:
  GameFlashSectionWalker(const uint8_t* image, size_t size, GameFlashWalkFault* fault)
      : GameFlashRunWalker(image, size, 0, fault) {}
  // False when the file is shorter than its header.
  bool Start();
  bool Next(GameFlashSectionView* out);
};

// The records of one section, each checked to lie inside the section.
class GameFlashRecordWalker : public GameFlashRunWalker {
 public:
  GameFlashRecordWalker(const GameFlashSectionView& section, GameFlashWalkFault* fault)
      : GameFlashRunWalker(section.body, section.size, section.record_count, fault), section_(section) {}
  bool Next(GameFlashRecordView* out);

 private:
  GameFlashSectionView section_;
};

// The frames of a timeline record (its element count), each with a label
// terminated inside its header and a tag block inside the timeline.
class GameFlashFrameWalker : public GameFlashRunWalker {
 public:
  GameFlashFrameWalker(const GameFlashRecordView& timeline, GameFlashWalkFault* fault)
      : GameFlashRunWalker(timeline.body, timeline.body_size, timeline.elements, fault) {}
  bool Next(GameFlashFrameView* out);
};

// The tags of a frame (its tag count), each inside the frame's tag block.
class GameFlashTagWalker : public GameFlashRunWalker {
 public:
  GameFlashTagWalker(const GameFlashFrameView& frame, GameFlashWalkFault* fault)
      : GameFlashRunWalker(frame.tags, frame.tag_block_size, frame.tag_count, fault) {}
  bool Next(GameFlashTagView* out);
};

// The action records of a DoAction body up to its end record (code 0), which
// Next() hands out last. The operands the player reads are checked: GotoFrame's
// frame number, GetURL's two strings, SetTarget's and GoToLabel's name.
class GameFlashActionWalker {
 public:
  GameFlashActionWalker(const uint8_t* body, uint32_t length, GameFlashWalkFault* fault);
  bool Next(GameFlashActionView* out);
  bool ended() const { return ended_; }
  // Bytes after the end record.
  size_t trailing() const { return length_ - at_; }

 private:
  const uint8_t* body_;
  uint32_t length_;
  GameFlashWalkFault* fault_;
  uint32_t next_ = 0, at_ = 0;
  bool ended_ = false;
};

// A PlaceObject (code 4) or PlaceObject2 (code 26) body, each part checked to
// lie inside the tag. The matrix and colour transform are given as the bytes
// their encodings take.
struct GameFlashPlaceView {
  uint8_t flags = 0;
  uint16_t depth = 0;
  bool has_character = false;  // always for PlaceObject
  uint8_t kind = 0;
  uint16_t character = 0;
  const uint8_t* matrix = nullptr;  // null: none
  size_t matrix_size = 0;
  const uint8_t* color = nullptr;  // null: none
  size_t color_size = 0;
  bool has_clip_depth = false;
  uint16_t clip_depth = 0;
  const char* name = nullptr;  // null: none; NUL-terminated inside the tag
  size_t name_size = 0;
  size_t used = 0;  // bytes of the body read
};
bool GameFlashReadPlace(const GameFlashTagView& tag, GameFlashPlaceView* out, GameFlashWalkFault* fault);

// Record bodies by section: a place record's sprite index, a shape's quads,
// a text field's 40 bytes and its initial text (a string inside the section,
// at an offset from the section's first record).
bool GameFlashCheckPlaceRecord(const GameFlashRecordView& record, GameFlashWalkFault* fault);
bool GameFlashCheckShapeRecord(const GameFlashRecordView& record, GameFlashWalkFault* fault);
bool GameFlashReadTextRecord(const GameFlashSectionView& section, const GameFlashRecordView& record,
                             const char** text, size_t* text_size, GameFlashWalkFault* fault);
