#pragma once
// The controllers of the two adventure scene kinds: AdvSceneController for
// exploration (scene kind 1) and VodezaSceneController for the second story
// line's date scenes (kind 3). The script manager makes the one of the kind in
// effect when the scene starts and deletes it when the scene ends.
//
// A controller is a per-frame state machine: the mode command and the story
// step write a request number into `request`; in phase 1 the controller takes
// it on its next update and carries the matching phase out over as many
// frames as it needs (free exploration, a side game with the 3D scene hidden
// around it, the map change, ...). While that work runs the script waits on
// the state's interpreter-hold word, which the controller clears when the
// work ends. A request given in another phase waits in the word.
//
// Files: wrd_adv_scene_controller.cpp (the shared parts: font, requests,
// leaving and returning to the scene, notices), wrd_adv_scene_games.cpp (the
// side games of both kinds, one table), wrd_adv_scene_phases.cpp (kind 1's
// phases), wrd_adv_scene_medals.cpp (medal reactions, the collection of map
// 31, the doors of map 135, the chapter-6 menu), wrd_vodeza_scene_controller.cpp.
#include <cstdint>

#include "script/wrd_explore_pointer.h"
#include "script/wrd_get_notice_story.h"
#include "script/wrd_special_menu_host.h"

class AdvUiManager;
class AreaPoint;
class Chapter6Menu;
class ItemGetNotice;
class SafeDialGame;
class StoryTitleScreen;
class TansakuManager;
class WrdScriptManager;
struct WrdScriptState;

// The message font 17 of the scene, loaded from its own package and released
// again around the side games that bring fonts of their own.
struct WrdSceneFont {
  enum State : int32_t { kReleased = 0, kToRequest = 1, kLoading = 2, kLoaded = 3, kToRelease = 4 };
  static constexpr int32_t kNameSize = 256;
  static constexpr int32_t kFontNumber = 17;
  static constexpr int32_t kFontSlot = 1;

  // One step by the state (see the .cpp). A package that cannot be loaded is
  // logged and the scene goes on without the font.
  void Step(const char* language);

  int32_t state = kToRequest;
  char package[kNameSize] = {};
  bool requested = false;  // we asked for the package (so we release it)
};

// The phases of both kinds that the request table and the tests name.
enum WrdScenePhase : int32_t {
  kScenePhaseIdle = 0,
  kScenePhaseWaiting = 1,
  kScenePhaseHandbook = 2,
  kScenePhaseExplore = 3,
  kScenePhaseExploreIdle = 4,
  kScenePhaseCameraMove = 5,
};

class AdvSceneController;

// What both kinds share: the request word and its phase, the parameter name,
// the font, the notice, leaving and returning to the 3D scene and the side
// games' phases (driven by one table, wrd_adv_scene_games.cpp).
class WrdSceneControllerBase {
 public:
  static constexpr int32_t kNameSize = 256;

  WrdSceneControllerBase(const WrdSceneControllerBase&) = delete;
  WrdSceneControllerBase& operator=(const WrdSceneControllerBase&) = delete;

  // The name is the mode's first parameter word; one that does not fit is
  // refused (logged) and the name becomes empty.
  void SetParameterName(const char* word);
  // The 3D scene hidden for a side game (0; other values do nothing) and shown
  // again (mode 0 fades in, 2 keeps the views and, in kind 1, the player).
  void LeaveScene(int32_t mode);
  void ReturnToScene(int32_t mode);

  // The words the story reads and writes directly.
  int32_t phase = 0;    // 0 idle, 1 waiting for a request, else a phase of the work
  int32_t request = 0;  // 0 none, else the request number (cleared when taken)
  char parameter_name[kNameSize] = {};
  WrdSceneFont font;
  ItemGetNotice* notice = nullptr;

 protected:
  WrdSceneControllerBase(WrdScriptManager* manager, bool vodeza)
      : manager_(manager), vodeza_(vodeza), notice_story_(*manager) {}
  ~WrdSceneControllerBase();

  // In phase 1: the request taken into its phase (a request without one is
  // dropped); the request taken, 0 when none was.
  int32_t _TakeRequest();
  // The request's work has ended: the interpreter hold cleared, phase 1.
  void _Done();
  // One frame of a side game's phases; false when the phase is none of them.
  // `escape` holds the escape game's value and texts (kind 1).
  bool _SideGame(const AdvSceneController* escape);
  // The item and costume notices' three phases from their first phases;
  // false for another phase.
  bool _Notice(int32_t item_first, int32_t costume_first);

  WrdScriptManager* manager_;
  bool vodeza_;
  WrdGetNoticeStory notice_story_;
};

class AdvSceneController : public WrdSceneControllerBase {
 public:
  static constexpr int32_t kScriptNameSize = 100;
  static constexpr const char* kMedalFile = "map_reaction_medal.dat";
  static constexpr int32_t kCollectionMap = 31;
  static constexpr int32_t kSafeMap = 135;
  static constexpr int32_t kCollectionTarget = 20;

  explicit AdvSceneController(WrdScriptManager* manager);
  ~AdvSceneController();

  // One frame of the state machine.
  void Update();

  // What the mode command hands over with the escape game's request.
  void SetEscapeValue(int32_t value) { escape_value = value; }
  void SetEscapeTexts(const char* const* names, const char16_t* const* texts, const char* const* voices);

  // Medal reactions of the exploration maps (wrd_adv_scene_medals.cpp): the
  // records of the chapter whose variant key is the key or 2 (any), in file
  // order, at most 1000; the reactions of the map's objects; a medal taken.
  void LoadMedalReactions(int32_t chapter, int32_t variant);
  // The same over the file's bytes (whole 16-byte records; a tail is left out).
  void LoadMedalReactions(int32_t chapter, int32_t variant, const uint8_t* data, int32_t size);
  void ApplyMedalReactions(int32_t map_id);
  int32_t TakeMedal(int32_t map_id, int32_t object);
  void UpdateCollection();
  void UpdateMapDoors();
  // 1 once the chapter-6 menu is loaded and open on the saved page.
  int32_t OpenChapter6Menu();
  void ReleaseChapter6Menu();
  AreaPoint* GetAreaPoint(int32_t object);

  int32_t escape_value = 0;
  const char* const* escape_names = nullptr;
  const char16_t* const* escape_texts = nullptr;
  const char* const* escape_voices = nullptr;
  char script_name[kScriptNameSize] = {};
  Chapter6Menu* chapter6_menu = nullptr;
  int32_t chapter6_menu_state = 0;  // 0 none, 1 loading, 2 ready
  StoryTitleScreen* title_screen = nullptr;
  SafeDialGame* safe_dial = nullptr;
  float door_value[2] = {-1.0f, -1.0f};
  // The pointed object whose stage was last asked ahead (-1 none).
  int32_t GetPreloadedObject() const { return preloaded_object_; }
  const WrdExplorePointer& GetExplorePointer() const { return pointer_; }

 private:
  void _RunPhase();
  void _Explore();
  void _MapChange();
  void _Chapter6Menu();
  void _SafeDial();
  // The doors of map 135 set to the state's values where they differ; with
  // `animate` the open or closed animation is played too.
  void _SetDoors(bool animate);
  // One frame of the pointer while the player explores (wrd_adv_scene_phases.cpp).
  void _StepPointer(TansakuManager* tansaku, AdvUiManager* adv);

  int32_t preloaded_object_ = -1;
  WrdExplorePointer pointer_;
  WrdSpecialMenuHost special_menu_host_{*manager_};
};

class VodezaSceneController : public WrdSceneControllerBase {
 public:
  explicit VodezaSceneController(WrdScriptManager* manager);
  ~VodezaSceneController() = default;

  void Update();
  // Releases the notice and the font; phase 0.
  void Release();

 private:
  void _RunPhase();
  void _EndStep();
};

// The phase a request starts in each kind; 0 when the kind has none (the
// request is dropped). Requests 1-26.
int32_t WrdAdvScenePhaseFor(int32_t request);
int32_t WrdVodezaScenePhaseFor(int32_t request);

// Steps both kinds share (wrd_adv_scene_controller.cpp):
// - the handbook's answer to a question: false while it is open; then the
//   item given is removed and the story jumps to its label (or on);
// - the end of a wait on exploration (idle with no stage appearance or
//   automatic walk running, or an event for a camera move):
//   true once it ended, the external wait cleared (and the camera move's
//   event taken, so the next exploration does not end on it at once);
// - the shatter's phases 42-44 (the next phase; 0 once it has started);
bool WrdAnswerHandbookQuestion(WrdScriptManager* manager);
bool WrdExplorationWaitEnded(WrdScriptManager* manager, bool camera_move);
int32_t WrdShatterStep(int32_t phase);

// The time-limit words: the display present, the limit running, its remaining time.
bool WrdTimeLimitPresent(const WrdScriptState& state);
bool WrdTimeLimitRunning(const WrdScriptState& state);
int32_t WrdTimeLeft(const WrdScriptState& state);

// Whether the scene controller of the kind in effect holds `request` to take
// (so the story may wait on it); false, logged, when no controller exists
// that would ever end the wait.
bool WrdSceneTakesRequest(WrdScriptManager* manager, int32_t request);

// The angle of a door of map 135 for its value: frac(-value) x 180, with the
// two corrections in the order of stage object 1 (false) or 2 (true).
float WrdDoorAngle(float value, bool second_door);
