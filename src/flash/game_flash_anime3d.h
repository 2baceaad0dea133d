#pragma once
// The 3D animation of a flash package ("data_3d.dat"): a table of keys that
// moves a whole player (position, rotation, scale) over flash frames, with
// holds, linear and eased segments and jumps to labelled rows. The manager
// gives a slot with the table one controller, steps it once per window frame
// with the player's advance, and the controller writes the player's position,
// rotation and scale (replacing what position commands set).
//
// Key types ("Param"): 0 and 4 hold (apply and finish); 1 linear segment to
// the next row; 2 as 1, and a segment ending on it is eased (sin(h x 90deg));
// 3 jump to the row whose "Label" is this row's "Next Label".
#include <cstddef>
#include <cstdint>

#include "tables/table_class.h"

class GxFlashPlayer;

class GameFlashAnime3DDataTable : public TableClass {
 public:
  static constexpr const char* kFileName = "data_3d.dat";
  enum Column : int32_t {
    kFrame = 0,  // s32, flash frames
    kPosX,
    kPosY,
    kPosZ,
    kRotX,  // degrees
    kRotY,
    kRotZ,
    kScaleX,
    kScaleY,
    kParam,      // s32 key type
    kLabel,      // string (may be empty)
    kNextLabel,  // string, the jump target of a key of type 3
    kColumnCount,
  };
  enum KeyType : int32_t {
    kHold = 0,
    kLinear = 1,
    kEased = 2,
    kJump = 3,
    kHoldToo = 4,
  };

  GameFlashAnime3DDataTable();
  // Parses the image (which must stay in memory while loaded) and checks it:
  // every column present with its type (Frame and Param 32-bit integers, the
  // values 32-bit floats, the labels strings). False, logged and empty, else.
  bool LoadChecked(const void* image, size_t size);
};

// One key read from a row.
struct GameFlashAnime3DKey {
  int32_t row = 0;
  int32_t frame = 0;
  int32_t param = 0;
  float pos_x = 0.0f, pos_y = 0.0f, pos_z = 0.0f;
  float rot_x = 0.0f, rot_y = 0.0f, rot_z = 0.0f;
  float scale_x = 0.0f, scale_y = 0.0f;
};

class GameFlashAnime3D {
 public:
  explicit GameFlashAnime3D(GxFlashPlayer* player);
  ~GameFlashAnime3D();
  GameFlashAnime3D(const GameFlashAnime3D&) = delete;
  GameFlashAnime3D& operator=(const GameFlashAnime3D&) = delete;

  // Parses and checks the table image (kept, not copied: it must outlive the
  // controller; instance slots parse the same image again). Playing and
  // finished are kept. False (logged, nothing loaded) for a damaged table.
  bool Load(const void* image, size_t size);
  // Starts at the first row labelled `label`: 1 started; 0 without a table or
  // label, for an unknown label, or a segment key with no row after it.
  int32_t Play(const char* label);
  // Frames to add at the next step (the slot's advance).
  void SetAdvance(float advance) { advance_ = advance; }
  // Once per window frame: advances the time and writes the player's position,
  // rotation and scale; nothing unless loaded, playing and not finished.
  void Step();

  GxFlashPlayer* GetPlayer() const { return player_; }
  const GameFlashAnime3DDataTable& GetTable() const { return table_; }
  bool IsLoaded() const { return loaded_ != 0; }
  int32_t GetRowCount() const { return row_count_; }
  bool IsPlaying() const { return playing_ != 0; }
  bool IsFinished() const { return finished_ != 0; }
  float GetTime() const { return time_; }
  float GetAdvance() const { return advance_; }
  const GameFlashAnime3DKey& GetCurrentKey() const { return current_; }
  const GameFlashAnime3DKey& GetNextKey() const { return next_; }
  const void* GetSource() const { return source_; }
  size_t GetSourceSize() const { return source_size_; }

 private:
  bool _ReadKey(int32_t row, GameFlashAnime3DKey* key) const;
  int32_t _FindLabel(const char* label) const;  // first row, -1 when none
  void _Apply(const GameFlashAnime3DKey& key);

  GxFlashPlayer* player_ = nullptr;
  GameFlashAnime3DDataTable table_;
  int32_t loaded_ = 0;
  int32_t row_count_ = 0;
  int32_t playing_ = 0;
  int32_t finished_ = 0;
  GameFlashAnime3DKey current_;
  GameFlashAnime3DKey next_;
  float time_ = 0.0f;
  float advance_ = 0.0f;
  const void* source_ = nullptr;
  size_t source_size_ = 0;
};
