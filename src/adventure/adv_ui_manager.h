#pragma once
// AdvUiManager: the facade over the 2D screens of one scene kind, made by the
// script manager when a scene starts and deleted when it ends. The story
// calls the same operations whatever the kind; each reaches the screen that
// serves it in the facade's kind, or is ignored there (a query then answers
// 0, a "done" query 1 so that nothing waits on a screen the kind lacks).
// Which kinds serve an operation is said at each; "all kinds" is 0-3.
//
// It has the screens of the story's lines: the message window with its
// button wait, the name plate, the choice window (kinds 0-2), the
// time-limit display, the cut-in screen and the exploration display
// (adv_field_hud.h) (kinds 0-1).
#include <cstdint>
#include <memory>

#include "adventure/adv_choice_window.h"
#include "adventure/adv_cutin_screen.h"
#include "adventure/adv_field_hud.h"
#include "adventure/adv_key_item_screen.h"
#include "adventure/adv_pictures.h"
#include "adventure/adv_message_scene_window.h"
#include "adventure/adv_message_window.h"
#include "adventure/adv_name_plate.h"
#include "adventure/adv_program_world_screens.h"
#include "adventure/adv_status_displays.h"
#include "adventure/adv_ui_sound.h"
#include "adventure/vodeza_ui_manager.h"
#include "flash/flash_slots.h"

// AdvTimerDisplay: the time-limit display. Mode 0 starts it (the story marks
// the time limit active in its state); the other modes the story uses (1, 6,
// 8, 12 + n) are kept for the display. While a timed choice window is open it
// shows that window's time left.
struct AdvTimerDisplay {
  int32_t mode = -1;  // -1 never set
  int32_t started = 0;
  int32_t frames_left = 0;
};

class AdvUiManager {
 public:
  // By the story's scene mode: 1 adventure, 3 date mode, 4 program world,
  // 5 message scene (the class trial, 2, has its own screens).
  enum Kind : int32_t {
    kKindAdventure = 0,
    kKindVodeza = 1,        // the second story line (date mode)
    kKindProgramWorld = 2,
    kKindSubManager = 3,    // the plain message scene
  };
  static constexpr int32_t kKindCount = 4;
  static constexpr int32_t kMessageCapacity = 512;  // UTF-16 units with the terminator

  // Kinds outside 0-3 become the sub-manager (logged).
  explicit AdvUiManager(int32_t kind);

  int32_t GetKind() const { return kind_; }
  // One frame of the screens (adv_ui_message.cpp): the message window's
  // typing and button wait, the name plate, then the choice window (which
  // reads the message window as it stands after its step), against the
  // player's input of the frame and the story's flags (SetStoryFlags).
  void Update();
  // What the screens read of the story runtime this frame: its UI wait (the
  // script holds at a choice's branch list) and whether a menu (the backlog,
  // the handbook) is open over the story. Without a story: held, no menu.
  void SetStoryFlags(int32_t ui_wait, int32_t menu_open);
  // Where the screens' sounds go (the game's sound manager by default).
  void SetSound(AdvUiSound& sound) {
    sound_ = &sound;
    key_items_.SetSound(sound);
  }
  // 1 when every part of the kind has loaded (the date mode's HUD).
  int32_t IsReady() const {
    if (pworld_ != nullptr && !pworld_->IsReady()) return 0;
    return vodeza_ui_ == nullptr || (vodeza_ui_->IsReady() && vodeza_ui_->message_window().IsLoaded()) ? 1 : 0;
  }
  // Nonzero while a part of the kind is busy (the story does not run the
  // script then): the choice window from its slide-in to its answer (while
  // it waits for the question line, the story may still be typing it).
  int32_t IsBusy() const {
    return choice_window_.GetState() >= AdvChoiceWindow::kStateSlideIn ||
                   (vodeza_ui_ != nullptr && vodeza_ui_->choice().IsOpen()) ||
                   (pworld_ != nullptr && pworld_->IsChoosing())
               ? 1
               : 0;
  }

  // --- The message window (adv_message_window.h; every kind has one: kind
  // 3's is the message scene's, adv_message_scene_window.h, which the calls
  // of this block reach there)
  // The text back to empty (normal colour) and the window state.
  void ResetMessageWindow();
  // Shows a line at the display speed (2.0 the story's default).
  void SetMessageText(const char16_t* text, float speed = AdvMessageWindow::kDefaultSpeed);
  const char16_t* GetMessageText() const;
  int32_t GetWindowState() const;
  bool IsMessageWindowOpen() const;
  // What the windows ask of the story and the sound (null: do-nothing
  // answers); both must outlive the facade.
  void SetMessageServices(AdvMessageStory* story, AdvMessageSound* sound);
  // The flash slot that shapes 3D view 0-2 this frame: the cut-in screen's
  // panel of that view while it is open and loaded (kinds 0-1), else -1.
  // WaitNextFrame posts the three with the frame.
  int32_t GetMessageWindowSlot(int32_t view) const;
  void SetAwaitButton(int32_t on);
  void SetMessageMarker(int32_t show);
  // Nonzero once the label has played on the window.
  int32_t PlayMessageWindowLabel(const char* label);
  // True once after the player (or auto mode) ended the button wait.
  bool TakeMessageDone();
  // Auto mode: the button wait ends by itself once a line is complete.
  void SetAutoMode(int32_t on) { auto_mode_ = on != 0; }
  AdvMessageWindow& GetMessageWindow() { return message_window_; }
  const AdvMessageWindow& GetMessageWindow() const { return message_window_; }
  // The message scene's UI (kind 3; null in the other kinds).
  AdvMessageSceneUi* GetMessageSceneUi() const { return scene_ui_.get(); }

  // --- The name plate (998 nobody): nonzero while it is still changing.
  // (In the date mode, once linked, the date's own window and plate.)
  int32_t SetNamePlate(int32_t speaker, int32_t plate, int32_t third);
  const AdvNamePlate& GetNamePlate() const {
    return scene_ui_ != nullptr ? scene_ui_->window().GetNamePlate() : message_window_.GetNamePlate();
  }
  // Marks kinema position 0-2 as the speaker's (-1: none marked yet).
  void SetKinemaSpeaker(int32_t position);
  int32_t GetKinemaSpeaker() const { return kinema_speaker_; }

  // --- The choice window (adv_choice_window.h; kinds 0-2) and the time-limit
  // display (adv_ui_choice.cpp)
  // Opens a choice of 2-4 answers, the cursor to come to `start` (-1 none),
  // a limit in frames (0 none), with `cancel_picks_second` cancel picks the
  // second answer. 1 opened; 0 when the kind has no choice window or the
  // count is none of 2-4 (the story cannot go on then). The answer comes
  // back through TakeChoicePick.
  int32_t OpenChoice(int32_t count, int32_t start, int32_t time, const char16_t* const texts[4],
                     int32_t cancel_picks_second);
  // Clears the picked marks (kinds 0-2).
  void ResetChoiceChecks();
  // The answer once: "Choice%d" (0-based) or "ChkTimeOut".
  bool TakeChoicePick(char (&out)[AdvChoiceWindow::kPickCapacity]) { return choice_window_.TakePick(out); }
  const AdvChoiceWindow& GetChoiceWindow() const { return choice_window_; }
  // The chapter-6 time-limit display (kind 0 only).
  void SetTimerMode(int32_t mode);
  const AdvTimerDisplay& GetTimerDisplay() const { return timer_; }

  // --- The message window's state as the story's step reads it
  // (adv_ui_manager.cpp): the line shown in full (kinds 0-2; 1 in kind 3,
  // whose window has no typing of this facade's); waiting on the advance
  // (kinds 0-2); the hold value of the kinds' own windows (0: none has one).
  int32_t IsMessageComplete() const;
  int32_t IsWaitingAdvance() const;
  int32_t GetMessageHold() const { return 0; }

  // Shows kinema position 0-2 again with the flag for some frames (the last
  // request is kept for the kinema part; kinds 0-1).
  void ShowKinemaPosition(int32_t position, int32_t flag, int32_t frames);
  int32_t GetShownKinemaPosition() const { return shown_position_; }
  int32_t GetShownKinemaFrames() const { return shown_frames_; }

  // --- The kinema part (adv_ui_kinema.cpp): the cut-in screen
  // (adv_cutin_screen.h, kinds 0-1), the staged conversation's three panels.
  // What the story asked is kept in the KinemaView as well.
  static constexpr int32_t kKinemaPositions = 3;
  struct KinemaView {
    int32_t on = 0, mode_values[2] = {};
    int32_t bg_color[2] = {};
    int32_t chara[kKinemaPositions] = {-1, -1, -1}, chara_flag[kKinemaPositions] = {};
    char label[kKinemaPositions][100] = {};
    int32_t flash[3] = {}, angle_mask[4] = {}, angle_bg[4] = {}, not_freeze[3] = {};
  };
  // The cut-in screen's mode (0 close, 1 open, 2 open with panel 1 coming
  // in), layout (background colour) and type (dot filter, background).
  void SetKinemaMode(int32_t on, int32_t a, int32_t b);
  void SetKinemaBgColor(int32_t a, int32_t b);
  // Puts the character (-1 none) on panel 0-2; `flag` is the caller's
  // third word (the frames the character's view takes to change).
  void SetKinemaChara(int32_t position, int32_t chara, int32_t flag);
  // Plays the label on the panel (cut at the field's end).
  void SetKinemaLabel(int32_t position, const char* label);
  // The panels' kinds (100: not used).
  void SetKinemaFlash(int32_t a, int32_t b, int32_t c);
  // The turns of the panels' masks and frames, and of their backgrounds: three
  // angles (360 and 361 whole turns, 400 unchanged) and the frames.
  void SetKinemaAngleMask(int32_t a, int32_t b, int32_t c, int32_t d);
  void SetKinemaAngleBg(int32_t a, int32_t b, int32_t c, int32_t d);
  // The panels whose views are never frozen.
  void SetKinemaNotFreeze(int32_t a, int32_t b, int32_t c);
  // 1 when the cut-in screen is closed (adventure and second-story kinds; 0 in the others).
  int32_t IsKinemaIdle() const { return _Serves(kKinds0To1) && cutin_.IsClosed() ? 1 : 0; }
  // 1 once the kinema part has loaded: every package of the cut-in screen
  // (kinds 0-1, the date mode's screen being the same one) is in or can never
  // load. Kinds without it answer 1: a restored kinema flag waits on nothing.
  int32_t IsKinemaReady() const { return !_Serves(kKinds0To1) || cutin_.IsLoaded() ? 1 : 0; }
  // The cut-in screen's other calls (kinds 0-1; the queries answer 0 elsewhere).
  void SetCutInCenter(float x, float y);
  // The panel's position on screen; (0, 0) without one.
  void GetCutInPanelPosition(int32_t panel, float* x, float* y) const;
  int32_t IsCutInOpen() const { return _Serves(kKinds0To1) && cutin_.IsOpen() ? 1 : 0; }
  int32_t IsCutInClosed() const { return _Serves(kKinds0To1) && cutin_.IsClosed() ? 1 : 0; }
  // The screen opens, plays labels or fades (the story may wait on it).
  int32_t IsCutInBusy() const { return _Serves(kKinds0To1) && cutin_.IsBusy() ? 1 : 0; }
  // What the cut-in screen works on besides the flash manager: the game server,
  // and the story's answers (do-nothing ones until the script layer installs its own).
  void SetCutInServices(AdvCutInScreenHost& host, AdvCutInStory& story);
  // The flash slots its players load into (the flash manager's until then);
  // before the first Update, and they must outlive the facade.
  void SetCutInFlash(FlashSlots& flash) { cutin_.SetFlash(flash); }
  const AdvCutInScreen& GetCutInScreen() const { return cutin_; }
  const KinemaView& GetKinemaView() const { return kinema_; }

  // --- The second story line's screens that the mode command starts
  // (adv_ui_vodeza.cpp; the diagnosis is in the scene controllers' block). Until their flashes exist they
  // keep what the story asked for (texts copied, cut at their buffers).
  static constexpr int32_t kVodezaListEntries = 200;
  static constexpr int32_t kVodezaTextUnits = 512;  // UTF-16 units with the terminator
  struct VodezaView {
    int32_t list_count = 0;  // entries of the last list (at most kVodezaListEntries)
    int32_t list_started = 0;
    int32_t choice_count = 0, choice_value = 0, choice_time = 0, choices_shown = 0;
    char16_t choice_text[4][kVodezaTextUnits] = {};
    int32_t numbers_mode = -1, numbers_value = 0, numbers[2] = {};
  };
  // The list of `count` texts (null entries are empty; the texts are the
  // story's, which stay loaded while the list is shown); a count outside
  // 0..kVodezaListEntries is cut to it.
  void StartVodezaList(const char16_t* const* texts, int32_t count);
  void ShowVodezaChoices(int32_t count, int32_t value, int32_t time, const char16_t* const texts[4]);
  void SetVodezaNumbers(int32_t mode, int32_t value, int32_t a, int32_t b);
  const VodezaView& GetVodezaView() const { return vodeza_; }
  // Text i of the last list (null past its count).
  const char16_t* GetVodezaListText(int32_t i) const;

  // The world's side (adv_ui_world.cpp): the music noted for the screen, the
  // kinema layer's shake (layer 0-6; kinds 0-1), the map shown (kinds 0-1)
  // and the four field markers (kind 0 only).
  struct WorldView {
    int32_t bgm = -1, map = -1, field_marker_mode = 0, marker[4] = {-1, -1, -1, -1};
    int32_t shake_amplitude[7] = {}, shake_duration[7] = {};
  };
  void NoteBgm(int32_t id);
  void ShakeKinema(int32_t target, int32_t amplitude, int32_t duration);
  void SetMap(int32_t map);
  void SetFieldMarker(int32_t i, int32_t point, int32_t kind, float value);
  const WorldView& GetWorldView() const { return world_; }
  void SetFieldMarkerMode(int32_t on) { world_.field_marker_mode = on; }

  // ---- The scene controllers' side (adv_ui_scene.cpp): the key-item display
  // (kind 0), the field display (kinds 0-1), the busy word of the adventure
  // components (kind 0), the labels of the visualiser (the music display,
  // kinds 0-2) and the casino coins (kinds 0-1), and the second story line's
  // diagnosis, list and numbers (kind 1). Their flashes come with their own
  // work; until then they keep what they were asked and report done.
  struct SceneView {
    int32_t key_item_mode = -1, key_item_value = 0;
    int32_t field_hud = -1;  // 0 in, 1 out
    char visualiser_label[16] = {}, casino_coin_label[16] = {};
    int32_t menu_busy = 0;
    int32_t diagnosis_started = 0, diagnosis_result = 0;
  };
  // The key-item use screen's requests (adv_key_item_screen.h): 0 prepare,
  // 1 and 2 close, 3 choose the item `value` (the story holds until it is
  // used; at once when the screen cannot show it).
  void SetKeyItemDisplay(int32_t mode, int32_t value);
  // What the key-item screen reads and changes of the story (nothing held
  // until the script layer installs its own); it must outlive the facade.
  void SetKeyItemStory(AdvKeyItemStory& story) { key_items_.SetStory(story); }
  const AdvKeyItemScreen& GetKeyItemScreen() const { return key_items_; }
  void ShowFieldHud(int32_t n);
  // The adventure components' busy word (0 free; 0 in the other kinds).
  int32_t IsMenuBusy() const { return kind_ == kKindAdventure ? scene_.menu_busy : 0; }
  void SetMenuBusy(int32_t busy) { scene_.menu_busy = busy; }
  void ShowVisualiser(const char* label);
  void ShowCasinoCoin(const char* label);
  // The date mode's screens once linked (adv_ui_vodeza.cpp): mode 50's
  // request is the destination list (its result the story's number), mode
  // 51's text list the diagnosis, mode 53's numbers the day banner.
  void StartVodezaDiagnosis();
  int32_t IsVodezaDiagnosisDone() const;
  int32_t GetVodezaDiagnosisResult() const;
  void SetVodezaDiagnosisResult(int32_t result) { scene_.diagnosis_result = result; }
  int32_t IsVodezaListDone() const;
  int32_t IsVodezaNumbersIdle() const;
  const SceneView& GetSceneView() const { return scene_; }

  // --- The program world's fame and zoom displays (kind 2) and the second
  // story line's drink display (kind 1) (adv_ui_displays.cpp): until they are
  // drawn each keeps the last label it was asked to play ("" none).
  static constexpr int32_t kDisplayLabelSize = 16;
  void ShowPWorldFame(const char* label);
  void ShowPWorldZoom(const char* label);
  void ShowDrink(const char* label);
  const char* GetPWorldFameLabel() const { return fame_label_; }
  const char* GetPWorldZoomLabel() const { return zoom_label_; }
  const char* GetDrinkLabel() const { return drink_label_; }
  // --- end of the displays' block
  // ---- The screens that answer a mode's hold (adv_ui_vodeza.cpp). Until
  // their flashes exist the second story line's choice window picks its
  // first answer ("Choice1"; an empty name when it has none) and the
  // key-item display of mode 3 ends at once. Each answer is taken once.
  bool TakeVodezaPick(char (&out)[AdvChoiceWindow::kPickCapacity]);
  bool TakeKeyItemDone();
  // ---- The date mode's own screens (vodeza_ui_manager.h, kind 1): made
  // once the owner passes what they draw with and read (all must outlive
  // the facade) and stepped after the message window; until then the
  // second story line's calls above only keep what they were asked.
  // `rows`: the destinations (null: the resident "VodezaDate.dat").
  void SetVodezaLinks(FlashSlots& flash, VodezaHost& host, BgmVisualizerSource& music,
                      const VodezaDateRows* rows = nullptr);
  VodezaUiManager* GetVodezaUi() const { return vodeza_ui_.get(); }
  // The date-ticket counter's label ("fl_in", "fl_out"; kind 1).
  void ShowTicket(const char* label);

  // ---- The program world's screens (kind 2; adv_ui_program_world.cpp):
  // once the owner hands them in, the message window's and the choice's
  // calls above reach them, and the music display's, the fame's and the
  // zoom's labels play on their displays 0, 1 and 2. Another kind ignores
  // them. The window plays "fl_in" with the first line it is given.
  void SetProgramWorldScreens(std::unique_ptr<AdvProgramWorldScreens> screens);
  AdvProgramWorldScreens* GetProgramWorldScreens() const { return pworld_.get(); }

  // ---- The exploration display (adv_ui_field.cpp): what the exploration
  // code asks of it, kept until its screen exists; kinds as said at each.
  struct FieldHudView {
    int32_t arrows_shown = 0, arrows[4] = {};  // kinds 0-1
    int32_t damage_effect = 0, damage_level = 0, guide = 0;  // kind 0
    struct Target {
      int32_t mode = 0, focus = 0, kind = 0, id = -1;
      float x = 0.0f, y = 0.0f;
    } target;                   // kinds 0-1
    float action_speed = 0.0f;  // kinds 0-1
    int32_t medal_total = 0;    // kinds 0-1
    int32_t medal_get = -1;     // kinds 0-1: the object index of the last
    float medal_get_x = 0.0f, medal_get_y = 0.0f;
    float gun_gauge = 0.0f;     // kind 0 only
  };
  void SetCameraArrows(int32_t shown, int32_t up, int32_t down, int32_t left, int32_t right);
  void SetDamageEffect(int32_t on);
  // The damage level stays within 0..3.
  void AddDamageLevel(int32_t delta);
  void ShowGuide(int32_t on);
  void SetTargetInfo(int32_t mode, float x, float y, int32_t focus, int32_t kind, int32_t id);
  void SetActionSpeed(float speed);
  void ShowMedalTotal(int32_t total);
  void SetGunGauge(float value);
  // The medals found there (0: none left, or a kind without the display).
  int32_t ShowMedalGet(int32_t object, float x, float y);
  // The exploration display's answers (kinds 0-1; 0 in the others).
  int32_t IsActionHit() const { return _Serves(kKinds0To1) ? field_hud_.IsActionHit() : 0; }
  int32_t IsTargetBusy() const { return _Serves(kKinds0To1) ? field_hud_.IsTargetBusy() : 0; }
  // Chapter 6's layer of the display (kind 0): its commands 0-12, a marker
  // 0-5 of kind 0-12 (-1 hides) at a screen position, the cut-in's end.
  void Chapter6Command(int32_t command);
  void SetFieldHudMarker(int32_t index, int32_t kind, float x, float y);
  int32_t IsFieldCutInEnded() const { return _Serves(kKind0) ? field_hud_.IsCutInEnded() : 1; }
  // What the display draws with and reads (the game's flash manager and a
  // world that reads nothing until the story installs its own); the
  // display starts again on them. Both must outlive the facade.
  void SetFieldHudLinks(FlashSlots& flash, AdvFieldHudWorld& world) { field_hud_.SetLinks(flash, world); }
  const AdvFieldHud& GetFieldHud() const { return field_hud_; }
  // Does nothing in any kind: the music display reads the music itself.
  void OnBgmChanged() {}
  const FieldHudView& GetFieldHudView() const { return field_; }

  // ---- The status displays (adv_status_displays.h, kind 0): made once the
  // owner passes what they draw with and read (all three must outlive the
  // facade); until then the music, coin and observation calls are only kept
  // in the SceneView. Stepped after the message window.
  void SetStatusLinks(FlashSlots& flash, AdvStatusStory& story, BgmVisualizerSource& music);
  const AdvStatusDisplays* GetStatusDisplays() const { return status_.get(); }
  int32_t IsReactionVoiceBusy() const { return status_ != nullptr && status_->IsReactionVoiceBusy() ? 1 : 0; }
  // The level-up banner's step (0 idle).
  int32_t GetStatusValue() const { return status_ != nullptr ? status_->GetLevelUpState() : 0; }

 private:
  // Kind sets of the operations (bit k: kind k serves it).
  static constexpr uint32_t kKinds0To2 = 0x7, kKinds0To1 = 0x3, kKind0 = 0x1, kKind1 = 0x2, kKind2 = 0x4;
  bool _Serves(uint32_t kinds) const { return ((kinds >> kind_) & 1u) != 0; }

  // The choice window's frame, after the message window's (adv_ui_choice.cpp).
  void _UpdateChoice(const AdvInput& input);
  // The exploration display's frame (adv_ui_field.cpp).
  void _UpdateFieldHud();
  // The date mode's message window once its screens are linked, else null
  // (adv_ui_message.cpp).
  VodezaMessageWindow* _DateWindow() const;
  // The program world's speaker, its window opened for the line (1: ask again).
  int32_t _SetProgramWorldSpeaker(int32_t speaker, int32_t plate, int32_t third);

  FieldHudView field_;
  // The exploration display (kinds 0-1), stepped after the choice window.
  AdvFieldHudWorld field_hud_world_;
  AdvFieldHud field_hud_{NoFlashSlots(), field_hud_world_};  // on the game's slots once made
  AdvUiSound* sound_ = &AdvUiSound::Game();
  AdvChoiceStory story_;
  // The answers of the screens above not yet taken.
  char vodeza_pick_[AdvChoiceWindow::kPickCapacity] = {};
  bool vodeza_pick_ready_ = false;
  bool key_item_done_ = false;

  SceneView scene_;
  char fame_label_[kDisplayLabelSize] = {};
  char zoom_label_[kDisplayLabelSize] = {};
  char drink_label_[kDisplayLabelSize] = {};
  WorldView world_;
  KinemaView kinema_;
  AdvKeyItemStory key_item_story_;  // before the screen, which keeps it
  AdvKeyItemScreen key_items_;  // on the flash manager's slots (made by the constructor)
  AdvCutInStory cutin_story_;  // before the screen, which keeps it
  // Its flash slots are the flash manager's (set by the constructor).
  AdvCutInScreen cutin_{AdvGameCutInScreenHost::Instance(), NoFlashSlots(), cutin_story_};
  int32_t kind_;
  int32_t shown_position_ = -1;
  int32_t shown_flag_ = 0;
  int32_t shown_frames_ = 0;
  // The screens of the story's lines (adv_ui_message.cpp).
  AdvMessageWindow message_window_;
  AdvChoiceWindow choice_window_;
  AdvTimerDisplay timer_;
  int32_t kinema_speaker_ = -1;
  bool auto_mode_ = false;
  VodezaView vodeza_;
  const char16_t* vodeza_list_[kVodezaListEntries] = {};
  std::unique_ptr<AdvStatusDisplays> status_;
  std::unique_ptr<VodezaUiManager> vodeza_ui_;
  std::unique_ptr<AdvMessageSceneUi> scene_ui_;  // kind 3
  std::unique_ptr<AdvProgramWorldScreens> pworld_;  // kind 2, once handed in
  // What the message windows ask of the story and the sound, kept for the
  // date's window, which comes later.
  AdvMessageStory* message_story_ = nullptr;
  AdvMessageSound* message_sound_ = nullptr;
};
