#pragma once
// A flash timeline: steps through the frames of its data by a fractional
// advance, executing each frame's tags on its depth table; carries out gotos by
// replaying the frames before the target without their flow actions; stops at
// stop actions and at its end frame. GameFlashMainTimeline is a player's root.
#include <atomic>
#include <cstdint>

#include "flash/game_flash_layer.h"

class GameFlashTimelineData;
class GameFlashTimelineHost;

class GameFlashTimeline : public GameFlashLayerObject {
 public:
  // State flags.
  static constexpr uint32_t kStatePlaying = 0x1;
  static constexpr uint32_t kStateStepHold = 0x2;  // stop after the current frame
  static constexpr uint32_t kStateGotoPending = 0x4;
  static constexpr uint32_t kStateSeeking = 0x8;  // a goto is replaying frames
  static constexpr uint32_t kStateGotoHold = 0x10;  // goto without rewind
  // Action bits: the flow actions executed since they were last cleared.
  static constexpr uint32_t kActionPlay = 0x1;
  static constexpr uint32_t kActionStop = 0x2;
  static constexpr uint32_t kActionNextFrame = 0x4;
  static constexpr uint32_t kActionPreviousFrame = 0x8;
  static constexpr uint32_t kActionGoto = 0x10;
  static constexpr uint32_t kActionUrl = 0x20;

  GameFlashTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data);
  ~GameFlashTimeline() override;

  // Base reset, then frame state cleared and the depth table emptied.
  void Reset() override;

  // Executes the tags of frame n; the end frame (or a frame without tags)
  // stops the timeline on the frame before it.
  virtual void ExecuteFrame(uint32_t frame);
  // Frame state to 0 and the depth table emptied; the state flags are kept.
  virtual void Rewind();
  virtual void DrawChildren(KtPassNode* node, const GameFlashDrawParams* params, float sort_key);

  // The per-update frame step.
  void Advance();
  // Goto the first frame labelled with that hash: current frame and position
  // become it and a goto is pending; returns it, or -1 (nothing changes).
  int32_t GotoLabel(uint32_t label_hash);
  int32_t GotoLabelName(const char* name);
  // Goto frame n at the next update, with rewind (the display rebuilt from
  // frame 0) or without (replayed on top from the current frame). A frame past
  // the end frame is refused with a log line and changes nothing.
  bool GotoFrame(uint32_t frame, bool rewind);
  // True when stopped: not playing and no goto pending.
  bool IsTimelineStopped() const;

  GameFlashTimelineHost* GetHost() const { return host_; }
  const GameFlashTimelineData* GetData() const { return data_; }
  GameFlashLayer& GetLayer() { return layer_; }
  const GameFlashLayer& GetLayer() const { return layer_; }
  uint32_t GetFrameCount() const;  // the end frame included

  uint32_t GetStateFlags() const { return state_; }
  void SetStateFlags(uint32_t flags) { state_ = flags; }
  uint32_t GetActionBits() const { return action_bits_; }
  void SetActionBits(uint32_t bits) { action_bits_ = bits; }
  void ClearActionBits() { action_bits_ = 0; }
  uint32_t GetCurrentFrame() const { return current_frame_; }
  void SetCurrentFrame(uint32_t frame) { current_frame_ = frame; }
  uint32_t GetHoldFrame() const { return hold_frame_; }
  float GetPosition() const { return position_; }
  void SetPosition(float position) { position_ = position; }
  float GetAdvanceAmount() const { return advance_amount_; }
  void SetAdvanceAmount(float amount) { advance_amount_ = amount; }
  bool IsPlaying() const { return (state_ & kStatePlaying) != 0; }
  bool IsSeeking() const { return (state_ & kStateSeeking) != 0; }
  void Play() { state_ |= kStatePlaying; }
  void Stop() { state_ &= ~kStatePlaying; }

 protected:
  GameFlashTimelineHost* host_;
  const GameFlashTimelineData* data_;
  GameFlashLayer layer_;
  // The window thread steps the timeline while the logic thread asks whether
  // it has stopped (IsPlayEnd) and where it stands (GetCurrentFrame).
  std::atomic<uint32_t> state_{0};
  uint32_t action_bits_ = 0;
  std::atomic<uint32_t> current_frame_{0};
  uint32_t hold_frame_ = 0;
  float position_ = 0.0f;
  float advance_amount_ = 1.0f;
};

// The root timeline of a player: built playing; its update advances it and
// then everything it displays.
class GameFlashMainTimeline : public GameFlashTimeline {
 public:
  GameFlashMainTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data);
  void Update() override;
};
