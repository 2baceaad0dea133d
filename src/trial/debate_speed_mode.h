#pragma once
// DebateSpeedMode: the one rule for the flow of time that the three debates
// (nonstop, rebuttal, scrum) share. Each frame of play the player is in one
// of three modes: normal, fast (the fast-forward action held, twice the
// speed) or concentration (the concentration action held, a tenth of the
// speed, paid from the concentration gauge). The factor of the mode moves
// everything in the debate, its timer and the gauge's refill.
//
// Each debate owns one, with its own fields, and hands it what a change
// reaches in that debate (DebateSpeedHost: its board, the cameras and its
// other movers, its data record's mode byte, its fast look, its weak-spot
// markers, the concentration view, vibration) and the trial HUD. The
// skills are asked at every use.
//
// Logic thread only.
#include <cstdint>

class PadInputManager;
class TrialHudLink;

enum DebateSpeedModeKind : int32_t {
  kDebateSpeedNormal = 0,
  kDebateSpeedFast = 1,
  kDebateSpeedConcentration = 2,
};

// The two actions of this frame.
struct DebateSpeedInput {
  int32_t fastHeld = 0;
  int32_t concentrationHeld = 0;
};
// From the game's input actions; null holds nothing.
DebateSpeedInput ReadDebateSpeedInput(const PadInputManager* input);

// What a change of speed reaches in the debate that owns the mode. The base
// does nothing, so a debate overrides what it has.
class DebateSpeedHost {
 public:
  virtual ~DebateSpeedHost() = default;
  // The factor to everything that moves: the board, the courtroom cameras,
  // the stands or the tug gauge.
  virtual void SetMoversSpeed(float /*factor*/) {}
  // The mode as the byte of the debate data record the controller reads.
  virtual void WriteSpeedMode(int32_t /*mode*/) {}
  // The debate's fast postprocess set (1) or cleared (0) on its views.
  virtual void SetFastPostprocess(int32_t /*on*/) {}
  // The weak-spot markers enabled or not, then stepped once.
  virtual void SetWeakSpotMarkers(int32_t /*enabled*/) {}
  // The world's concentration view.
  virtual void EnterConcentrationView() {}
  virtual void LeaveConcentrationView() {}
  // A vibration pattern by name.
  virtual void PlayVibration(const char* /*name*/) {}
};

// Where the debates differ.
struct DebateSpeedRules {
  int32_t concentrationVibration = 1;  // "Seishin" on entering (not the scrum)
  int32_t weakSpotMarkers = 1;         // (not the scrum)
  int32_t showsTime = 1;               // the HUD's timer (the scrum's is the controller's)
};

// What a frame's step may do, by the debate's state.
struct DebateSpeedAllow {
  int32_t fast = 1;
  int32_t concentration = 1;
  int32_t countTime = 1;
};

// The trial manager's time scales.
struct DebateSpeedScales {
  float fast = 2.0f;
  float concentration = 0.1f;
};

class DebateSpeedMode {
 public:
  // Concentration is entered only above this, which is paid on entering.
  static constexpr int32_t kEnterCost = 2000;

  DebateSpeedMode(DebateSpeedHost& host, TrialHudLink& hud, DebateSpeedRules rules = {},
                  DebateSpeedScales scales = {});
  DebateSpeedMode(const DebateSpeedMode&) = delete;
  DebateSpeedMode& operator=(const DebateSpeedMode&) = delete;

  void SetScales(DebateSpeedScales scales) { scales_ = scales; }
  const DebateSpeedScales& GetScales() const { return scales_; }

  // The gauges from the save: all four, the voice and its maximum again, and
  // the concentration filled to its maximum (written back).
  void ReadGauges();
  void ReadVoice();
  void FillConcentration();

  // A mode forced by the debate, with its looks.
  void SetMode(int32_t mode);
  // One play frame: the mode from the held actions, the looks, the refill
  // and the timer. 1 when the time was counted and has run out.
  int32_t Step(const DebateSpeedInput& input, const DebateSpeedAllow& allow);

  // Fields, kept as the debates keep them.
  int32_t mode = kDebateSpeedNormal;
  float factor = 1.0f;
  int32_t voice = 0;
  int32_t voiceMax = 0;
  int32_t concentration = 0;
  int32_t concentrationMax = 0;
  float timeLeft = 0.0f;
  int32_t concentrationLook = 0;
  int32_t fastLook = 0;

 private:
  // Mode and factor, the factor to the movers and the mode to the record.
  void _Apply(int32_t new_mode);
  // "DELUSION": voice gained on a concentration frame.
  void _GainVoice();
  void _UpdateLooks();

  DebateSpeedHost& host_;
  TrialHudLink& hud_;
  DebateSpeedRules rules_;
  DebateSpeedScales scales_;
};
