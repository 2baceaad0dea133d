#pragma once
// What SaveData's save and load entry points ask of the save/load screen. The
// screen lives in the menus, above the save system, so it registers itself here when
// it is made (and leaves on Destroy); until then the default below answers:
// nothing opens, nothing is busy, nothing was saved or loaded, so a save or a
// load simply fails (and says so in the log).
//
// Logic thread only, as the screen and SaveData's entry points.
#include <cstdint>

struct SaveImage;

class SaveLoadFlows {
 public:
  // Modes of OpenSlots and OpenDemoSlots.
  enum Mode : int32_t { kModeSave = 0, kModeLoad = 1 };

  virtual ~SaveLoadFlows() = default;

  // Scans the slots, lets the player choose one, then writes the live image
  // into it (kModeSave) or reads it (kModeLoad). The demo files likewise.
  virtual void OpenSlots(int32_t mode);
  virtual void OpenDemoSlots(int32_t mode);
  // Writes the live image into `slot` without the slot list.
  virtual void WriteSlot(int32_t slot);
  // True until the flow started last has ended.
  virtual bool IsBusy() const { return false; }
  // 1 when the last write (read) of a flow succeeded; 0 otherwise.
  virtual int32_t GetSavedFlag() const { return 0; }
  virtual int32_t GetLoadedFlag() const { return 0; }
  // The slot the last flow wrote or read; -1 when none.
  virtual int32_t GetSelectedSlot() const { return -1; }
  // The image the last successful read delivered; null when none.
  virtual const SaveImage* GetReadImage() const { return nullptr; }
};

// The screen in force: the registered one, else the do-nothing default (never null).
SaveLoadFlows& GetSaveLoadFlows();
// Registers `flows` (null: back to the default).
void SetSaveLoadFlows(SaveLoadFlows* flows);
// Unregisters `flows` when it is the one in force (a screen going away).
void ClearSaveLoadFlows(const SaveLoadFlows* flows);
