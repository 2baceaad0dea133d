#pragma once
// SaibanManager: the courtroom of the class trial. It owns the standing parts
// (the cameras, the three courtroom tables, the stands, the ring, the
// debates, its own statement board, spot and person selection, the
// depth-of-field request) and the debates' two play-speed factors, builds
// them in a fixed order and steps them once a logic frame in a fixed order.
// The trial's course is the trial controller's; the manager keeps no trial
// state of its own.
//
// The story reaches the cameras through one SaibanCamera per view (0-2),
// which keeps what the story asked for and starts the view's camera; the
// stage words (set-up, seating, the criminal's voice) are kept for the
// courtroom's stage and for tests.
//
// Made once at start-up (Create) and never deleted by the game (tests
// Destroy it). Logic thread, except Create and PrepareFrame (window thread).
#include <cstdint>
#include <memory>

#include "trial/saiban_camera_director.h"
#include "trial/saiban_court_part.h"
#include "trial/saiban_court_world.h"
#include "trial/saiban_data_tables.h"
#include "trial/saiban_dof_request.h"


class DebateStatementSprites;
class RebuttalShowdown;
class KtTask;
class PersonSelectWorld;
class SaibanPersonSelect;
class SpotSelectController;
class SpotSelectWorld;
class SaibanRing;
class SaibanRingHost;
class NonstopDebate;
class SaibanStands;
class ScrumDebate;
class SaibanStatementBoard;
class TrialSoundCalls;

class SaibanCamera {
 public:
  explicit SaibanCamera(SaibanCameraController& controller) : controller_(&controller) {}

  // Starts the view's camera on the pattern ("seat"): the character, the
  // speed (frames), the lead-in (blend), the interpolation (a), the lead-in
  // frames (b) and the follow switch (c). The kept blend is dropped when the
  // pattern is not the one the camera already plays.
  void SetTarget(int32_t chara, int32_t seat, int32_t frames, int32_t blend, int32_t a, float b, int32_t c);
  // A shake over the frames (-1 endless); StopShake lets it end over the frames (0 at once).
  void StartShake(int32_t frames, float amplitude);
  void StopShake(int32_t frames);

  struct Target {
    int32_t chara = -1, seat = -1, frames = 0, blend = 0, count = 0;
  };
  const Target& GetTarget() const { return target_; }
  float GetShakeAmplitude() const { return shake_amplitude_; }
  int32_t GetShakeFrames() const { return shake_frames_; }
  SaibanCameraController& controller() { return *controller_; }

 private:
  SaibanCameraController* controller_;
  Target target_;
  float shake_amplitude_ = 0.0f;
  int32_t shake_frames_ = 0;
};

class SaibanManager {
 public:
  static constexpr int32_t kViews = 3;
  static constexpr float kConcentrationTimeScale = 0.1f;
  static constexpr float kFastForwardTimeScale = 2.0f;

  // Builds the manager over the resident data and the game's world unless
  // it exists; a second call keeps the first. GetInstance is null before.
  static SaibanManager* Create();
  // The same over given table images and world (which must outlive it).
  static SaibanManager* Create(const SaibanTableImages& images, SaibanCourtWorld& world);
  static SaibanManager* GetInstance();
  static void Destroy();
  ~SaibanManager();

  // One logic frame: the parts that exist, in their order.
  void Update(const SaibanLookInput& look, SaibanViewLook& view_look);
  // One window-thread frame: the ring's release countdown.
  void PrepareFrame();

  SaibanCameraDirector& GetCameraDirector() { return *camera_; }
  const SaibanDataTables& GetTables() const { return *tables_; }
  SaibanDofRequest& GetDofRequest() { return *dof_; }
  float GetConcentrationTimeScale() const { return concentration_time_scale_; }
  float GetFastForwardTimeScale() const { return fast_forward_time_scale_; }

  // The parts built beside the manager (the game's Create builds the stands
  // and the board over the world's managers and the font sprites; tests may
  // give any part), stepped once they are given.
  void SetStands(std::unique_ptr<SaibanCourtPart> stands) {
    stands_typed_ = nullptr;
    stands_ = std::move(stands);
  }
  void SetStatementBoard(std::unique_ptr<SaibanCourtPart> board) {
    statements_typed_ = nullptr;
    statements_ = std::move(board);
  }
  void SetStands(std::unique_ptr<SaibanStands> stands);
  void SetStatementBoard(std::unique_ptr<SaibanStatementBoard> board);
  // The rebuttal showdown, stepped in its slot; null until given.
  void SetRebuttalShowdown(std::unique_ptr<RebuttalShowdown> showdown);
  RebuttalShowdown* GetRebuttalShowdown() { return rebuttal_typed_; }
  // The ring over its host (which must outlive it); InstallGameRing builds
  // the game's, its model task under `task_root` (window thread, at start-up).
  void SetRing(std::unique_ptr<SaibanRing> ring);
  void InstallGameRing(KtTask& task_root);
  SaibanRing* GetRing() { return ring_typed_; }
  // Person selection; the game's works on the flash manager, the input, the
  // character models, the sound manager and the fade.
  void SetPersonSelect(std::unique_ptr<SaibanPersonSelect> select);
  SaibanPersonSelect* GetPersonSelect() { return person_select_typed_; }
  // Spot selection; the game's works on the flash manager, the input, the
  // sound manager, the fade, the packages and the cameras' look-around.
  void SetSpotSelect(std::unique_ptr<SpotSelectController> select);
  SpotSelectController* GetSpotSelect() { return spot_select_typed_; }
  // The stands and the board when they are the game's; null otherwise.
  SaibanStands* GetStands() { return stands_typed_; }
  SaibanStatementBoard* GetStatementBoard() { return statements_typed_; }
  // The scrum debate, built by whoever holds the links it works on; null before.
  void SetScrumDebate(std::unique_ptr<ScrumDebate> scrum);
  ScrumDebate* GetScrumDebate() { return scrum_typed_; }
  // The nonstop debate (all three kinds), built by its owner with what it
  // works on; null until given.
  void SetNonstopDebate(std::unique_ptr<NonstopDebate> debate);
  NonstopDebate* GetNonstopDebate() { return nonstop_typed_; }

  // The story's courtroom camera of view 0-2; null outside.
  SaibanCamera* GetCamera(int32_t view);

  // The courtroom set-up off (0) or on (1), the seating cleared before it is
  // rebuilt, the seat display mode, the seats' models released when a trial
  // scene ends, the criminal-voice name (at most 20 characters; null clears).
  struct Stage {
    int32_t stage = 0, seat_mode = 0, seat_resets = 0, seat_models = 1;
    char criminal_voice[21] = {};
  };
  // The cameras run while the courtroom is set up.
  void SetStage(int32_t on) {
    stage_.stage = on;
    camera_->SetEnabled(on);
  }
  void ResetSeats() { ++stage_.seat_resets; }
  // The seat display mode is the stands' layout (0 the ring, 1 free).
  void SetSeatMode(int32_t mode);
  void ClearSeatModels() { stage_.seat_models = 0; }
  // Also person selection's voice of a right answer (at most 16 characters; none when longer).
  void SetCriminalVoice(const char* name);
  const Stage& GetStage() const { return stage_; }

 private:
  SaibanManager(const SaibanTableImages& images, SaibanCourtWorld& world);
  // The game's stands and board, over the world's managers and the font
  // sprites that exist (a part whose owner is missing stays empty).
  void _BuildGameParts();

  // What the game's board draws with; it outlives the board.
  std::unique_ptr<DebateStatementSprites> board_sprites_;
  // What the game's ring works on; it outlives the ring.
  std::unique_ptr<SaibanRingHost> ring_host_;
  // What the game's person selection works on; they outlive it (the flash
  // slots are the flash manager's).
  std::unique_ptr<PersonSelectWorld> person_world_;
  std::unique_ptr<TrialSoundCalls> person_sound_;
  std::unique_ptr<SpotSelectWorld> spot_world_;
  // The parts, in the order the game keeps them; empty slots are not stepped.
  std::unique_ptr<SaibanCameraDirector> camera_;
  std::unique_ptr<SaibanDataTables> tables_;
  std::unique_ptr<SaibanCourtPart> stands_;
  std::unique_ptr<SaibanCourtPart> ring_;
  std::unique_ptr<SaibanCourtPart> nonstop_;
  std::unique_ptr<SaibanCourtPart> rebuttal_;
  std::unique_ptr<SaibanCourtPart> scrum_;
  std::unique_ptr<SaibanCourtPart> statements_;
  std::unique_ptr<SaibanCourtPart> spot_select_;
  std::unique_ptr<SaibanCourtPart> person_select_;
  std::unique_ptr<SaibanDofRequest> dof_;
  float concentration_time_scale_;
  float fast_forward_time_scale_;

  SaibanStands* stands_typed_ = nullptr;
  SaibanRing* ring_typed_ = nullptr;
  SaibanPersonSelect* person_select_typed_ = nullptr;
  SpotSelectController* spot_select_typed_ = nullptr;
  SaibanStatementBoard* statements_typed_ = nullptr;
  ScrumDebate* scrum_typed_ = nullptr;
  RebuttalShowdown* rebuttal_typed_ = nullptr;
  NonstopDebate* nonstop_typed_ = nullptr;

  std::unique_ptr<SaibanCamera> views_[kViews];
  Stage stage_;
};

// The look-around input of this frame from the game's input actions.
SaibanLookInput ReadSaibanLookInput();
