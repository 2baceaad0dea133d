#pragma once
// The save/load screen: the save and load flows over the 30 save slots and
// the demo edition's files. Made once during start-up (before the logic
// thread runs), its states reset, then updated once per logic frame from
// WaitNextFrame. It registers itself as SaveData's SaveLoadFlows when made.
//
// A flow scans the slots' headers one slot at a time (the loading screen in
// kind 1 after its delay), then waits in the slot list for the player (pad and
// keys through PadInputManager: up and down move, decide chooses, cancel backs
// out; or ChooseSlot / Cancel from code), then writes the live image into the
// chosen slot (the loading screen in kind 4 at once, the writing state kept
// for at least 60 frames) or reads the slot into its own buffer, which SaveData
// takes over. WriteSlot writes without the scan and the list.
//
// A failure ends the flow with a message (GetMessage, also logged) for the
// dialog to come: a storefront failure by its result code, a file the load
// checks refuse by why. Nothing is retried; the file is left as it was.
// The screen draws itself as text (MenuTextPanel): the list shows one row a
// slot (save_slot_line.h: chapter and place, play time, date; empty and
// damaged slots marked) with the cursor, a page at a time (left and right
// turn the page); deciding on a saved slot when saving asks first whether to
// overwrite it. The scan also runs the load checks over every saved slot, so
// a damaged slot shows as damaged and the list will not load it. A failed
// flow's message stays on screen for a while after the flow has ended.
//
// The title uses it without the list: Survey scans (the newest save for its
// Continue) and ReadSlot reads a slot.
#include <cstdint>
#include <memory>
#include <string>

#include "save/save_data.h"
#include "save/save_load_flows.h"
#include "save/save_slot_header.h"

class LogicFrameService;
class MenuTextPanel;
class SaveSlotManager;

class SaveLoadScreen : public SaveLoadFlows {
 public:
  static constexpr int32_t kSlotStateCount = 3;
  // A slot state that the start-up keeps; every other becomes kSlotStateReady.
  static constexpr int32_t kSlotStateKept = 5;
  static constexpr int32_t kSlotStateReady = 1;
  // The screen states; flows end in kScreenStateIdle.
  static constexpr int32_t kScreenStateIdle = 1;
  static constexpr int32_t kScreenStateScanning = 2;
  static constexpr int32_t kScreenStateChoosing = 3;
  static constexpr int32_t kScreenStateWriting = 4;
  static constexpr int32_t kScreenStateReading = 5;
  static constexpr int32_t kScreenStateConfirming = 6;  // overwrite the chosen slot?
  // Frames a failed flow's message stays on screen (decide or cancel hide it sooner).
  static constexpr int32_t kMessageFrames = 240;
  // The writing state lasts at least this many frames, so the player sees it.
  static constexpr int32_t kMinWritingFrames = 60;
  // Rows of the slot list on screen; the selected slot is the list's first
  // shown slot plus the cursor's row.
  static constexpr int32_t kVisibleRows = 5;
  // Pad bits of the list's cursor: D-pad and left stick.
  static constexpr uint32_t kPadUp = 0x1001;
  static constexpr uint32_t kPadDown = 0x2002;

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static SaveLoadScreen* Create();
  static SaveLoadScreen* GetInstance();
  // Deletes it (the game never does; tests do between cases), waiting for a
  // file operation in flight.
  static void Destroy();
  // The update as a slot of the logic frame, when the object exists.
  static LogicFrameService& FrameService();

  // The start-up reset: each slot state that is not 5 becomes 1, the screen state 1.
  void ResetForStartUp();
  // Per logic frame: one step of the running flow; nothing while none runs.
  void Update();

  // --- SaveLoadFlows (a flow asked for while one runs is refused with a log line)
  void OpenSlots(int32_t mode) override;
  void OpenDemoSlots(int32_t mode) override;
  void WriteSlot(int32_t slot) override;
  // The scan alone, without the loading screen and the list: the flow ends
  // once every slot is known (HasData, IsDamaged, GetNewestSlot).
  void Survey();
  // A load of `slot` without the scan and the list (the title's Continue).
  void ReadSlot(int32_t slot);
  bool IsBusy() const override { return screen_state_ > kScreenStateIdle; }
  int32_t GetSavedFlag() const override { return saved_; }
  int32_t GetLoadedFlag() const override { return loaded_; }
  int32_t GetSelectedSlot() const override { return list_top_ + cursor_row_; }
  const SaveImage* GetReadImage() const override { return loaded_ != 0 ? read_image_.get() : nullptr; }

  // --- The slot list (in kScreenStateChoosing)
  // Moves the cursor to `slot` and decides; false (nothing changes) outside
  // the list, outside 0-29, or for an empty slot when loading.
  bool ChooseSlot(int32_t slot);
  // Backs out of the list: the flow ends, nothing written or read. False outside the list.
  bool Cancel();
  // What the last scan found of a slot: 1 with a header; and that header, or null.
  int32_t HasData(int32_t slot) const;
  const SaveSlotHeader* GetListHeader(int32_t slot) const;
  // A saved slot that the load checks refuse, and why ("" when it is not).
  bool IsDamaged(int32_t slot) const;
  const std::string& GetDamage(int32_t slot) const;
  // The loadable slot with the latest date (the lower slot on a tie); -1 when none.
  int32_t GetNewestSlot() const;
  // The row of a slot as the list shows it.
  std::string GetSlotLine(int32_t slot) const;
  // Whether the screen shows itself now (a list, a question, a write or a message).
  bool IsShown() const { return shown_; }
  int32_t GetMode() const { return mode_; }
  int32_t IsDemo() const { return demo_; }

  // Why the last flow failed; "" when it did not.
  const std::string& GetMessage() const { return message_; }

  int32_t GetSlotState(int32_t i) const { return i >= 0 && i < kSlotStateCount ? slot_states_[i] : -1; }
  void SetSlotState(int32_t i, int32_t state) {
    if (i >= 0 && i < kSlotStateCount) slot_states_[i] = state;
  }
  int32_t GetScreenState() const { return screen_state_; }

  ~SaveLoadScreen() override;

 private:
  struct ListEntry {
    int32_t has_data = 0;
    SaveSlotHeader header{};
    std::string damage;  // why the load checks refuse it; "" when they do not
  };

  SaveLoadScreen() = default;
  // Common start of a flow; false (logged) when one runs or no manager can be made.
  bool _StartFlow(int32_t mode, int32_t demo);
  void _StartScan(int32_t mode, int32_t demo);
  void _Select(int32_t slot);
  void _StartWrite(int32_t slot);
  void _StartRead(int32_t slot);
  void _StepScan();
  void _StepList();
  void _StepWrite();
  void _StepConfirm();
  void _StepMessage();
  // Draws the state the screen is in (hidden while idle without a message).
  void _Show();
  void _StepRead();
  // The flow ends with `message` (logged); the flags stay 0.
  void _Fail(const std::string& message);
  // The message of a manager's result word.
  std::string _ResultMessage(int32_t result, int32_t slot) const;
  void _End();

  int32_t slot_states_[kSlotStateCount] = {};
  int32_t screen_state_ = 0;
  int32_t mode_ = kModeSave;
  int32_t demo_ = 0;
  int32_t saved_ = 0;
  int32_t loaded_ = 0;
  int32_t list_top_ = 0;    // the first slot the list shows
  int32_t cursor_row_ = 0;  // the cursor's row in it
  int32_t scan_slot_ = 0;
  int32_t writing_frames_ = 0;
  bool checking_ = false;   // the scan's load check of scan_slot_ runs
  bool survey_ = false;     // the flow ends after its scan
  int32_t confirm_row_ = 1;  // 0 yes, 1 no
  int32_t message_frames_ = 0;
  bool shown_ = false;
  std::string hint_;  // the list's footer when it is not the buttons' hints
  std::unique_ptr<MenuTextPanel> panel_;
  std::unique_ptr<SaveImage> read_image_;
  std::unique_ptr<SaveSlotManager> manager_;  // made by the first flow; goes first
  ListEntry list_[kSaveSlotCount];
  std::string message_;
};
