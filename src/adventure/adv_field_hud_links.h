#pragma once
// What the exploration HUD (adv_field_hud.h) reads of the story and the
// world (AdvFieldHudWorld; its players are the FlashSlots its owner hands
// in). The base does nothing (every flag is clear), so a HUD without its
// owner's links stays still. Tests answer with subclasses.
#include <cstdint>

// A character shown as a dot on the map: id and world position.
struct AdvFieldHudDot {
  int32_t id = -1;
  float x = 0.0f, z = 0.0f;
};

// The chapter-6 values the story keeps for the time-limit layer (read and
// written by the HUD): flags, gun state 0 none, 1 off, 2 on, 3 put away;
// time left and its step in frames; minutes, the limit and the bond level.
struct AdvChapter6Values {
  int32_t group_loaded = 0, running = 0, time_display = 0, bond_display = 0, gun_state = 0;
  int32_t time_left = 0, time_step = 0;
  int16_t minutes = 0, limit_minutes = 0, bond_level = 0;
};

class AdvFieldHudWorld {
 public:
  static constexpr int32_t kFlagExploring = 5;  // the HUD is visible
  static constexpr int32_t kFlagNoMap = 121;
  static constexpr int32_t kMaxDots = 17;

  virtual ~AdvFieldHudWorld() = default;
  // ---- The story (script flags, its state, its texts)
  virtual int32_t GetFlag(int32_t /*flag*/) const { return 0; }
  // 32-bit word n of the script's flag array (flags 32 n to 32 n + 31).
  virtual uint32_t GetFlagWord(int32_t /*word*/) const { return 0; }
  virtual int32_t GetTimeOfDay() const { return 0; }  // 0 day, 1 night, 2 close
  virtual int32_t IsMenuOpen() const { return 0; }
  virtual void SetUiWait(int32_t /*on*/) {}
  virtual int32_t GetCursorLock() const { return 0; }
  // Uses up the medals left at object n of the current map, adds them to the
  // save and returns the amount (0: none left).
  virtual int32_t TakeMedals(int32_t /*object*/) { return 0; }
  // Lines of the "CharacterName" and "Adventure" tables, the object-name
  // table's entry (null: none).
  virtual const char16_t* GetCharacterName(int32_t /*id*/) const { return nullptr; }
  virtual const char16_t* GetAdventureText(int32_t /*line*/) const { return nullptr; }
  virtual const char16_t* GetObjectName(int32_t /*object*/) const { return nullptr; }
  // The story's chapter-6 values (the base keeps its own).
  virtual AdvChapter6Values& GetChapter6Values() { return chapter6_; }

  // ---- The game's settings and the player's input
  virtual const char* GetLanguageSuffix() const { return "US"; }
  virtual int32_t GetPadHelpType() const { return 0; }
  virtual int32_t GetMoveControlType() const { return 0; }
  virtual int32_t GetMapRotation() const { return 0; }  // 0 north up, 1 the map turns
  virtual bool IsButtonYTrigger() const { return false; }
  virtual float GetLookLength() const { return 0.0f; }  // of PadInputManager::GetLookVector

  // ---- The world
  // The exploration camera: position x and z, yaw in degrees.
  virtual void GetCameraPose(float* x, float* z, float* yaw) const {
    *x = 0.0f;
    *z = 0.0f;
    *yaw = 0.0f;
  }
  virtual int32_t IsFreeMove() const { return 0; }
  // The characters the map shows (AdvFieldHudCountsOnMap), at most `capacity`; their count.
  virtual int32_t GetMapCharacters(AdvFieldHudDot* /*dots*/, int32_t /*capacity*/) const { return 0; }
  // Where the pointer rests, for the cut-in screen.
  virtual void SetCutInCenter(float /*x*/, float /*y*/) {}
  // What the player sees change (a name pointed at, medals found, the map
  // made large or small), for the game's log and scripted input.
  virtual void Report(const char* /*event*/) {}

 private:
  AdvChapter6Values chapter6_;
};

// Whether a shown character of that id counts on the map: ids below 16 but
// the player's; the player and ids of 16 and above only as 100 or 120, or 20
// with the slot's extra value 15 or in scene mode 3.
bool AdvFieldHudCountsOnMap(int32_t id, int32_t player, int32_t extra, int32_t scene_mode);
