#pragma once
// TheoryArmingPanelEp6: the ten photo panels around the chapter-6 opponent.
// One library flash ("flash/trial/t_riron_photo.ktc") and ten instances of
// it, each placed in the 3D scene from its "PANEL%03d" row of
// "theory_panel_ep6.dat"; they come in together, break section by section and
// play their final. States: 0 idle, 1 loading the library, 2 creating the
// instances, 3 ready, 4 shown, 7 released. A library or an instance that
// cannot be had leaves its panels undrawn; the battle goes on.
#include <cstdint>

class TheoryArmingFlash;
class TheoryArmingHost;
class TheoryPanelEp6Table;

class TheoryArmingPanelEp6 {
 public:
  static constexpr const char* kLibrary = "flash/trial/t_riron_photo.ktc";
  static constexpr int32_t kPanels = 10;
  static constexpr int32_t kPriority = 50;
  static constexpr int32_t kInstanceLayer = 20;
  enum State : int32_t { kIdle = 0, kLoading = 1, kCreating = 2, kReady = 3, kShown = 4, kReleased = 7 };

  struct Panel {
    int16_t group = 0;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t instance = -1;
  };

  TheoryArmingPanelEp6(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {}
  virtual ~TheoryArmingPanelEp6();
  TheoryArmingPanelEp6(const TheoryArmingPanelEp6&) = delete;
  TheoryArmingPanelEp6& operator=(const TheoryArmingPanelEp6&) = delete;

  void Load() { state_ = kLoading; }
  // `panels` must stay loaded while instances are created (state 2).
  void Update(const TheoryPanelEp6Table& panels);
  bool IsReady() const { return state_ == kReady; }
  void Show();
  // "fl_in_1" .. "fl_in_4" for sections 0-3 (another: "fl_in_4").
  void Break(int32_t section);
  void Final();
  void Release();

  int32_t GetState() const { return state_; }
  const Panel& GetPanel(int32_t i) const { return panels_[i >= 0 && i < kPanels ? i : 0]; }

 private:
  void _PlayAll(const char* label);

  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  int32_t state_ = kIdle;
  int32_t library_ = -1;
  Panel panels_[kPanels];
};
