#pragma once
// Tag objects: one per handled tag record of a frame. Execute decodes the tag
// from the image each time and applies it to the timeline that runs the frame:
// placing, moving and removing objects of its depth table, or running actions.
#include <cstdint>

class GameFlashTimeline;

class GameFlashTagData {
 public:
  GameFlashTagData() = default;
  virtual ~GameFlashTagData() = default;
  GameFlashTagData(const GameFlashTagData&) = delete;
  GameFlashTagData& operator=(const GameFlashTagData&) = delete;

  void Attach(const uint8_t* record);  // points the tag at its record and body
  virtual void Execute(GameFlashTimeline* timeline) = 0;

  const uint8_t* GetRecord() const { return record_; }
  const uint8_t* GetBody() const { return body_; }
  uint16_t GetCode() const;
  uint16_t GetBodyLength() const;

 protected:
  const uint8_t* record_ = nullptr;
  const uint8_t* body_ = nullptr;
};

// Code 4: flags, depth, kind, character id, [matrix], [colour transform].
class GameFlashTagPlaceObject : public GameFlashTagData {
 public:
  void Execute(GameFlashTimeline* timeline) override;
};

// Code 5: depth, kind; removes the object of that kind at the depth.
class GameFlashTagRemoveObject : public GameFlashTagData {
 public:
  void Execute(GameFlashTimeline* timeline) override;
};

// Code 12: a list of action records ended by code 0.
class GameFlashTagDoAction : public GameFlashTagData {
 public:
  void Execute(GameFlashTimeline* timeline) override;
};

// Code 26: places a character (flag 0x02) or moves what the depth holds.
class GameFlashTagPlaceObject2 : public GameFlashTagData {
 public:
  void Execute(GameFlashTimeline* timeline) override;
};

// Code 28: clears a whole depth.
class GameFlashTagRemoveObject2 : public GameFlashTagData {
 public:
  void Execute(GameFlashTimeline* timeline) override;
};

// Code 59: runs like DoAction.
class GameFlashTagDoInitAction : public GameFlashTagDoAction {};

// Runs the action records at `actions` (a DoAction body) on `timeline`.
void GameFlashRunActions(GameFlashTimeline* timeline, const uint8_t* actions, uint32_t length);
