#pragma once
// SaveData's save and load entry points: they stamp the image, start the
// save/load screen's flows (save_load_flows.h) and take the result over once
// the screen has finished. The menus that save call BeginSave, poll PollSave
// once per frame and then read LastSaveSucceeded; the title's continue uses
// OpenLoadScreen and PollLoadScreen. SaveData inherits them (SaveData::BeginSave).
//
// Logic thread only.
#include <cstdint>

struct SaveSlotHeader;

struct SaveEntryPoints {
  // The title menu's start-up storage check runs this many preparation steps.
  static constexpr int32_t kStoragePreparationSteps = 7;

  // Text-language stamp, play time accounted, format version 6, then the save
  // screen: scan, the player chooses a slot, write.
  static void BeginSave();
  // As BeginSave, but straight into the current slot without the slot list;
  // exactly BeginSave while there is no current slot (-1).
  static void BeginSaveToCurrentSlot();
  // 0 while the screen is busy; then takes its saved flag (and, on success,
  // its slot as the current slot) and answers 1.
  static int32_t PollSave();
  // The success flag of the last finished save or load: one flag, two names.
  static int32_t LastSaveSucceeded();
  static int32_t WasLoaded() { return LastSaveSucceeded(); }
  // The slot of the last save or load; -1 before the first.
  static int32_t GetCurrentSlot();

  // The load screen: scan, the player chooses a slot, read.
  static void OpenLoadScreen();
  // 0 while busy; then takes the loaded flag and, on success, the image read
  // (over the live image), a fresh play-time stamp, the loaded settings and
  // the slot; 1.
  static int32_t PollLoadScreen();
  // The same over the demo edition's files; the demo image is not copied
  // anywhere, only the flag is taken.
  static void OpenDemoLoadScreen();
  static int32_t PollDemoLoadScreen();

  // The live image's slot header, built afresh (null without SaveData).
  static SaveSlotHeader* GetSlotHeader();

  // One step (0-6) of the start-up storage check: there is nothing to prepare
  // on this platform, so every step answers 1 at once.
  static int32_t PrepareStorage(int32_t step);
};
