#pragma once
// AdvUiManager: the facade over the adventure screens of one scene kind, made
// by the script manager when a scene starts and deleted when it ends. So far
// it holds the message window's text and state that the story clears and
// sets; the screens themselves (kinema, choices, exploration display) come
// with their own work, and until then every part counts as loaded and idle.
#include <cstdint>

class AdvUiManager {
 public:
  enum Kind : int32_t {
    kKindAdventure = 0,
    kKindVodeza = 1,        // the second story line
    kKindProgramWorld = 2,
    kKindSubManager = 3,    // the plain scene
  };
  static constexpr int32_t kMessageCapacity = 512;  // UTF-16 units with the terminator

  // Kinds outside 0-3 become the sub-manager (logged).
  explicit AdvUiManager(int32_t kind);

  int32_t GetKind() const { return kind_; }
  void Update() {}
  // 1 when every part of the kind has loaded.
  int32_t IsReady() const { return 1; }
  // Nonzero while a part of the kind is busy (the story does not run the script then).
  int32_t IsBusy() const { return 0; }

  // The message window: the text back to empty (normal colour) and the window state.
  void ResetMessageWindow();
  void SetMessageText(const char16_t* text);
  const char16_t* GetMessageText() const { return message_; }
  int32_t GetWindowState() const { return window_state_; }
  // The window's flash slot for view 0-2; -1 while the window has no flash.
  int32_t GetMessageWindowSlot(int32_t view) const;

  // Shows kinema position 0-2 again with the flag for some frames (the last
  // request is kept for the kinema part).
  void ShowKinemaPosition(int32_t position, int32_t flag, int32_t frames);
  int32_t GetShownKinemaPosition() const { return shown_position_; }

  // The world's side (adv_ui_world.cpp): the music noted for the screen, the
  // kinema layer's shake (target 0-5), the map shown and the four field markers.
  struct WorldView {
    int32_t bgm = -1, map = -1, field_marker_mode = 0, marker[4] = {-1, -1, -1, -1};
    int32_t shake_amplitude[6] = {}, shake_duration[6] = {};
  };
  void NoteBgm(int32_t id);
  void ShakeKinema(int32_t target, int32_t amplitude, int32_t duration);
  void SetMap(int32_t map);
  void SetFieldMarker(int32_t i, int32_t point, int32_t kind, float value);
  const WorldView& GetWorldView() const { return world_; }
  void SetFieldMarkerMode(int32_t on) { world_.field_marker_mode = on; }

 private:
  WorldView world_;
  int32_t kind_;
  int32_t window_state_ = 0;
  char16_t message_[kMessageCapacity] = {};
  int32_t shown_position_ = -1;
  int32_t shown_flag_ = 0;
  int32_t shown_frames_ = 0;
};
