#pragma once
// WrdSceneObjects: the scene objects of the scene kind in effect, a part of
// the story's manager (wrd_scene_objects.cpp): the flash UI of a run, the
// adventure facade (kinds 1, 3, 4, 5) or the trial's controller and HUD
// (kind 2), the scene controllers of kinds 1 and 3, the scene's handbook and
// the screens commands open (debate preparation, chapter-end and mode
// dialogs). Each is owned here, made and deleted by the story run; a getter
// answers null outside the scene that has it.
#include <cstdint>

#include "script/wrd_backlog_story.h"
#include "script/wrd_cutin_story.h"
#include "script/wrd_field_hud_world.h"
#include "script/wrd_key_item_story.h"
#include "script/wrd_message_story.h"
#include "script/wrd_vodeza_host.h"
#include "script/wrd_program_story.h"
#include "script/wrd_status_story.h"
#include "script/wrd_program_world_story.h"

class AdvFlashUi;
class AdvSceneController;
class AdvUiManager;
class ChapterEndDialog;
class DebatePrepRunner;
class ModeDialog;
class ProgWorldController;
class SavePointPrompt;
class TechouMenu;
class TrialController;
class TrialHud;
class VodezaSceneController;
class WrdScriptManager;
class WrdTrialLinks;

class WrdSceneObjects {
 public:
  explicit WrdSceneObjects(WrdScriptManager& manager) : manager_(manager) {}
  ~WrdSceneObjects();
  WrdSceneObjects(const WrdSceneObjects&) = delete;
  WrdSceneObjects& operator=(const WrdSceneObjects&) = delete;

  AdvFlashUi* GetFlashUi() const { return flash_ui_; }
  AdvUiManager* GetAdvUi() const { return adv_ui_; }
  // The cut-in screen's side of the story (its busy flag holds the script).
  WrdCutInStory& GetCutInStory() { return cutin_story_; }
  // The backlog of the run's lines, made on first use and kept for the
  // manager's life (its row texts outlive every opening); null out of memory.
  AdvBacklog* GetBacklog();
  TrialController* GetTrialController() const { return trial_controller_; }
  TrialHud* GetTrialHud() const { return trial_hud_; }
  // What the trial scene's controller and HUD work on (null outside a trial scene).
  WrdTrialLinks* GetTrialLinks() const { return trial_links_; }
  DebatePrepRunner* GetDebatePrep() const { return debate_prep_; }
  AdvSceneController* GetAdvSceneController() const { return adv_scene_; }
  VodezaSceneController* GetVodezaSceneController() const { return vodeza_scene_; }
  ChapterEndDialog* GetChapterEndDialog() const { return chapter_end_dialog_; }
  ModeDialog* GetModeDialog() const { return mode_dialog_; }
  SavePointPrompt* GetSavePointPrompt() const { return save_prompt_; }
  TechouMenu* GetTechouMenu() const { return techou_; }
  // What the exploration HUD reads of the story.
  WrdFieldHudWorld& GetFieldHudWorld() { return field_hud_world_; }
  // The flash slot of the message window for view 0-2; -1 without an
  // adventure UI or for another view.
  int32_t GetMessageWindowSlot(int32_t view) const;

  // Makes or deletes the objects (each make does nothing when the object
  // exists). The facade's kind is 0-3.
  void CreateFlashUi();
  void DeleteFlashUi();
  void CreateAdvUi(int32_t kind);
  void DeleteAdvUi();
  void CreateTrialScene();  // the controller with its two run flags, and the HUD
  void DeleteTrialScene();
  // The scene controller of kind 1 or 3, in its phase 1.
  void CreateSceneController(int32_t kind);
  // The scene controllers of kinds 1 and 3 deleted (exploration's free
  // player applied first, the fonts given back).
  void DeleteSceneControllers();
  // The handbook of the scene (the help viewer comes with its own work): made
  // where absent by EnsureMenus, deleted by CloseMenus (a side game hides
  // the scene).
  void EnsureMenus();
  void CloseMenus();

  // Screens opened by commands.
  void OpenDebatePrep(int32_t value);
  void DeleteDebatePrep();
  int32_t IsDebatePrepared() const { return debate_prepared_; }
  void SetDebatePrepared(int32_t value) { debate_prepared_ = value; }
  // The chapter-end dialog with the value (a new one replaces an old one);
  // the story step runs it until it reports a result.
  void OpenChapterEndDialog(int32_t value);
  void DeleteChapterEndDialog();
  // A save point's question "Save the game?", asked only where someone can
  // answer it: the save/load screen exists and a player is present (a
  // headless run without scripted input plays on). False when it is not asked.
  bool OpenSavePointPrompt();
  void DeleteSavePointPrompt();
  // The mode dialog with the value and text, unless one exists.
  void OpenModeDialog(int32_t value, const char16_t* text);
  // 0 while the dialog is busy; else it is closed and deleted, the manager's
  // mode dialog closed := 1 and the result is 1 (also when there was none).
  int32_t CloseModeDialog();

  // ---- The program world's scene (kind 4; wrd_scene_program_world.cpp): its
  // controller, made waiting for the field (the story's wait mark set) and
  // stepped once a frame with the field's player; `go` hands the scene back
  // to the player (the message window closed first).
  void CreateProgWorldController();
  void DeleteProgWorldController();
  ProgWorldController* GetProgWorldController() const { return prog_world_; }
  void StepProgWorld();
  void HandProgWorldBack();
  // The skip of the next hand-over's player control (a camera command in the scene).
  void SkipProgWorldControl();

 private:
  // The program world's screens handed to the facade of kind 2.
  void AddProgramWorldScreens();

  WrdScriptManager& manager_;
  WrdMessageStory message_story_{manager_};
  WrdFieldHudWorld field_hud_world_{manager_};
  WrdKeyItemStory key_item_story_{manager_};
  WrdBacklogStory backlog_story_{manager_};
  WrdVodezaHost vodeza_host_{manager_};
  WrdCutInStory cutin_story_{manager_};
  WrdProgramStory program_story_{manager_};
  WrdStatusStory status_story_{manager_};
  WrdProgWorldStory prog_world_story_{manager_};
  WrdProgramWorldScreensStory prog_world_screens_story_{manager_};
  ProgWorldController* prog_world_ = nullptr;
  int32_t prog_world_reach_ = -1;  // what decide reached last frame (kind x 1000 + id), -1 nothing
  AdvBacklog* backlog_ = nullptr;
  AdvFlashUi* flash_ui_ = nullptr;
  AdvUiManager* adv_ui_ = nullptr;
  TrialController* trial_controller_ = nullptr;
  TrialHud* trial_hud_ = nullptr;
  WrdTrialLinks* trial_links_ = nullptr;
  DebatePrepRunner* debate_prep_ = nullptr;
  AdvSceneController* adv_scene_ = nullptr;
  VodezaSceneController* vodeza_scene_ = nullptr;
  ChapterEndDialog* chapter_end_dialog_ = nullptr;
  ModeDialog* mode_dialog_ = nullptr;
  SavePointPrompt* save_prompt_ = nullptr;
  TechouMenu* techou_ = nullptr;
  int32_t debate_prepared_ = 0;
};
