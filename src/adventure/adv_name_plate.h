#pragma once
// AdvNamePlate: the speaker's name plate over the message window. Two
// buffers hold name pictures: the one in front shows the current name, the
// other keeps the outgoing one while the plate animates from one to the
// other, so a change back to the name still held costs no load. Each
// picture is a small package inside the language's name-picture package
// ("flash/adv/ktcpack/chara_name_<language>.ktc", entry
// "chara_name_<id>.ktc"), loaded from memory. Without the flash manager
// (tests, tools) the pictures count as loaded at once. A picture that is
// missing shows none (one warning); a picture package that has not loaded
// in kLoadSeconds of game time is given up (one warning), so the line goes on.
//
// 998 is nobody (no plate; -1 becomes 998); 999 is a plate that never takes
// the protagonist's look, its speaker taken as 1.
#include <cstdint>

#include "files/package_manager.h"

class AdvFlashScreen;
class AdvMessageStory;

class AdvNamePlate {
 public:
  static constexpr int32_t kNobody = 998;
  static constexpr int32_t kNeverHero = 999;
  static constexpr int32_t kBuffers = 2;
  static constexpr int32_t kLoadSeconds = 30;

  // Labels of a name change on the conversation window (null: none).
  struct Labels {
    const char* window;
    const char* plate;
  };
  static Labels ChangeLabels(bool hero_speaking, int32_t plate, int32_t previous_plate, bool previous_hero);
  // A plate id that shows a name (neither nobody nor none).
  static bool IsName(int32_t id) { return id != kNobody && id != -1; }

  // What the plate works on, handed in by the window each call.
  struct Scene {
    AdvFlashScreen* window = nullptr;  // the window of the current style
    AdvFlashScreen* plate = nullptr;
    AdvMessageStory* story = nullptr;
    const char* language = "US";
    bool conversation = true;  // window style 0
    // The message scene's plate: 999 is no special id, a change only swaps
    // the pictures ("fl_wait" on the window), no scene rebuilt.
    bool plain = false;
    bool window_shown = false;
    bool skipping = false;
    bool restoring = false;
    int32_t hero = 0;
  };

  AdvNamePlate() = default;
  ~AdvNamePlate() { Release(); }
  AdvNamePlate(const AdvNamePlate&) = delete;
  AdvNamePlate& operator=(const AdvNamePlate&) = delete;

  // Once a game frame: loads and applies the buffers; true while a buffer
  // loads or was applied this frame. Its calls are the game time a load waits.
  bool Step(const Scene& scene) { return _Step(scene, true); }
  // 1 while the plate is busy (the caller asks again next frame), 0 taken.
  // `third` is the program world's animation value, kept with the plate.
  int32_t SetSpeaker(int32_t plate, int32_t speaker, int32_t third, const Scene& scene);
  // The plate's package has just loaded: it takes the pictures applied before.
  void Rebind(const Scene& scene);
  // The texture swap, once the plate's animation has ended.
  void FinishSwap(const Scene& scene);
  // The window closed: both pictures go, ids and speakers back to none.
  void Close(const Scene& scene);
  void Release();
  // The window or plate animation changed: the current ids become the previous.
  void MarkShown() {
    previous_speaker_ = speaker_;
    previous_plate_ = plate_;
  }

  int32_t GetSpeaker() const { return speaker_; }
  int32_t GetPlateChara() const { return plate_; }
  int32_t GetThird() const { return third_; }
  int32_t GetPreviousSpeaker() const { return previous_speaker_; }
  int32_t GetPreviousPlate() const { return previous_plate_; }
  int32_t GetCurrent() const { return current_; }
  int32_t GetBufferId(int32_t i) const { return buffers_[i & 1].id; }
  int32_t GetBufferState(int32_t i) const { return buffers_[i & 1].state; }
  // The buffer's picture package (empty before its load starts).
  const char* GetBufferPackage(int32_t i) const { return buffers_[i & 1].package; }
  bool IsSwapPending() const { return swap_pending_; }
  // Either buffer holds a name: the event window shows its name base.
  bool HoldsName() const { return IsName(buffers_[0].id) || IsName(buffers_[1].id); }
  bool IsShown() const { return IsName(plate_); }
  // A name picture is up on the plate: the front one once applied; before
  // that the previous one, which stays up while the new one loads, and while
  // the plate hands over from it.
  bool ShowsName() const {
    const Buffer& front = buffers_[current_];
    const Buffer& other = buffers_[current_ ^ 1];
    const bool other_up = IsName(other.id) && other.state == 4;
    if (front.state != 4) return other_up;
    return IsName(front.id) || (swap_pending_ && other_up);
  }
  // What the plate draws: a name picture is up and the line has a speaker.
  // Narration keeps the plate's character (the story sets it for the
  // characters on stage) with nobody speaking.
  bool ShowsSpeaker() const { return IsName(speaker_) && ShowsName(); }
  // The plate shows the picture of its current id: accepted by SetSpeaker is
  // not yet shown, as the picture may still load (the previous name stays
  // up meanwhile) and the swap's animation may still run.
  bool IsSettled() const {
    const Buffer& front = buffers_[current_];
    return !swap_pending_ && front.id == plate_ && (plate_ == -1 || front.state == 4) && !_IsLoading();
  }
  // Name-picture loads started (a reused buffer starts none).
  int32_t GetLoadCount() const { return loads_; }

 private:
  struct Buffer {
    int32_t state = 0;  // 0 empty, 1 to load, 2 loading, 3 to apply, 4 applied, 5 to free
    int32_t id = -1;
    char package[PackageManager::kMemoryNameSize] = {};
    const void* image = nullptr;
  };
  bool _IsLoading() const {
    for (const Buffer& b : buffers_)
      if (b.id != -1 && (b.state == 1 || b.state == 2)) return true;
    return false;
  }
  bool _Step(const Scene& scene, bool frame);
  // True once a load has waited kLoadSeconds (after its warning).
  bool _WaitedTooLong(const char* what);
  bool _LoadPictures(const Scene& scene);
  bool _StartLoad(Buffer& buffer, const Scene& scene);
  void _Free(Buffer& buffer);
  void _Apply(const Scene& scene);
  void _SetPicture(const Scene& scene, int32_t slot, const Buffer& buffer);

  Buffer buffers_[kBuffers];
  int32_t current_ = 0;
  bool swap_pending_ = false;
  int32_t speaker_ = -1;
  int32_t previous_speaker_ = -1;
  int32_t plate_ = -1;
  int32_t previous_plate_ = -1;
  int32_t third_ = 0;
  int32_t loads_ = 0;
  int32_t waited_frames_ = 0;  // game frames the current load has waited
  // The language's name-picture package: 0 not asked, 1 asked, 2 loaded, 3 missing.
  int32_t pictures_state_ = 0;
  char pictures_[64] = {};
};
