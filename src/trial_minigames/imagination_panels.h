#pragma once
// The picture dig's small parts: the question panel ("t_hkt_mondai": the
// question and a button guide the player opens out and closes), the clear
// banner ("t_hkt_clear", in and out once the answer is found) and the miss
// flash's holder (a red full-screen flash fading from 30/30 to 1/30 over 30
// frames after a wrong picture) with its window-thread task. Logic thread; the
// flash player posts its own calls. The holder's record is what its task
// draws each frame.
#include <cstddef>
#include <cstdint>

#include "kernel/task.h"
#include "trial_minigames/dig_kit_host.h"

class FlashSlots;
class Kt2ResourceFile;

// What the question panel reads: the guide's two lines (text table 30, lines
// 11 closed and 12 open) and the glyph of the guide's button (font 3's
// texture, which follows the text language). The base has no texts.
class ImaginationPanelTexts {
 public:
  virtual ~ImaginationPanelTexts() = default;
  virtual const char16_t* GuideLine(bool /*open*/) { return nullptr; }
  virtual void ShowGuideButton(FlashSlots& /*flash*/, int32_t /*slot*/, const char* /*part*/) {}
};

class ImaginationQuestionPanel {
 public:
  enum State : int32_t { kIdle = 0, kSetUp = 1, kLoading = 2, kLoaded = 3, kShow = 4, kShown = 5, kRelease = 6 };
  ImaginationQuestionPanel() = default;
  ImaginationQuestionPanel(const ImaginationQuestionPanel&) = delete;
  ImaginationQuestionPanel& operator=(const ImaginationQuestionPanel&) = delete;

  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  // The question stays the caller's (a line of the loaded text tables).
  void Setup(const char16_t* question);
  void Step(FlashSlots& flash, ImaginationPanelTexts& texts);
  void Show(FlashSlots& flash, ImaginationPanelTexts& texts);
  void OpenGuide(FlashSlots& flash, ImaginationPanelTexts& texts);
  void CloseGuide(FlashSlots& flash, ImaginationPanelTexts& texts);
  void Hide(FlashSlots& flash);
  void Destroy(FlashSlots& flash);
  bool IsIdle() const { return state_ == kIdle; }
  bool IsGuideOpen() const { return guide_open_; }
  int32_t GetState() const { return state_; }
  int32_t GetSlot() const { return slot_; }

 private:
  int32_t state_ = kIdle;
  int32_t slot_ = -1;
  const char16_t* question_ = nullptr;
  bool guide_open_ = false;
};

class ImaginationClearBanner {
 public:
  enum State : int32_t {
    kIdle = 0, kSetUp = 1, kLoading = 2, kLoaded = 3, kComingIn = 4, kIn = 5, kGoingOut = 6, kRelease = 7
  };
  ImaginationClearBanner() = default;
  ImaginationClearBanner(const ImaginationClearBanner&) = delete;
  ImaginationClearBanner& operator=(const ImaginationClearBanner&) = delete;

  void Load(FlashSlots& flash, const void* data, size_t size, Kt2ResourceFile* textures);
  void Step(FlashSlots& flash);
  void In(FlashSlots& flash);
  void Out(FlashSlots& flash);
  void Release() { state_ = kRelease; }
  void Destroy(FlashSlots& flash);
  bool IsInDone() const { return state_ == kIn; }
  bool IsIdle() const { return state_ == kIdle; }
  int32_t GetState() const { return state_; }
  int32_t GetSlot() const { return slot_; }

 private:
  int32_t state_ = kIdle;
  int32_t slot_ = -1;
};

// What the miss flash's draw takes each frame.
struct ImaginationMissRecord {
  bool visible = false;
  float alpha = 0.0f;
};

// The miss flash's draw on the window thread: red over the whole 2D layer at
// the record's alpha, while visible.
class ImaginationMissTask : public KtTask {
 public:
  ImaginationMissTask(KtTask* parent, DigKitHost* host) : KtTask(parent, "ImaginationMissTask"), host_(host) {}
  void SetRecord(const ImaginationMissRecord& record) { record_ = record; }
  const ImaginationMissRecord& GetRecord() const { return record_; }
  bool HasDrawn() const { return drawn_; }
  void PrePhase3() override;

 private:
  DigKitHost* host_;
  ImaginationMissRecord record_;
  bool drawn_ = false;
};

// The miss flash on the logic thread. Its task is created, fed and killed
// only through posted commands: states 0 idle, 1 set up, 3 waiting for the
// task, 4 start requested, 5 running, 6 release requested.
class ImaginationMissHolder {
 public:
  enum State : int32_t { kIdle = 0, kSetUp = 1, kCreating = 3, kStarting = 4, kRunning = 5, kReleasing = 6 };
  static constexpr int32_t kFrames = 30;
  ImaginationMissHolder() = default;
  ~ImaginationMissHolder() { Destroy(); }
  ImaginationMissHolder(const ImaginationMissHolder&) = delete;
  ImaginationMissHolder& operator=(const ImaginationMissHolder&) = delete;

  void Setup() {
    active_ = false;
    state_ = kSetUp;
  }
  void Start() {
    frames_left_ = 0;
    state_ = kStarting;
  }
  // A miss: full strength for 30 frames (a running flash starts again).
  void Trigger() {
    active_ = true;
    frames_left_ = kFrames;
  }
  // A frame passes (before the frame's record is taken).
  void Update(float time_step);
  // Once a frame: the task's creation, its record while running, its end.
  void Step(DigKitHost& host);
  void Release();
  // Kills a task still held (the owner's teardown).
  void Destroy();
  bool IsIdle() const { return state_ == kIdle; }
  int32_t GetState() const { return state_; }
  ImaginationMissTask* GetTask() const;  // as the window thread last set it
  // What the draw shows this frame: frames left / 30 while active.
  ImaginationMissRecord GetRecord() const {
    return active_ ? ImaginationMissRecord{true, float(frames_left_) / float(kFrames)} : ImaginationMissRecord{};
  }
  bool IsActive() const { return active_; }
  int32_t GetFramesLeft() const { return frames_left_; }

 private:
  ImaginationMissTask* task_ = nullptr;  // written by the creation and release commands
  int32_t state_ = kIdle;
  float time_step_ = 0.0f;
  bool active_ = false;
  int32_t frames_left_ = 0;
};
