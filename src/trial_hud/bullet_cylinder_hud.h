#pragma once
// BulletCylinderHud: the revolver cylinder of the truth bullets. In the
// debates (nonstop, panic, scrum) it loads the debate's bullets with a fly-in,
// turns between them, opens an explanation window and fires the one under
// the cursor; for the story's question it lists every bullet the player
// holds, with an optional time limit, and moves the script to the chosen
// bullet's label ("ChkTimeOut", "ChkHeartZero" when none is chosen).
// It owns the wheel (TruthBulletList) while a flow runs; the status and
// debate HUDs beside it take its lie look.
#include <cstdint>

#include "trial_hud/bullet_cylinder_turn.h"
#include "trial_hud/text_scroll_box.h"
#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"
#include "trial_hud/truth_bullet_list.h"

class DebateHud;
class FlashSlots;
class TrialStatusHud;

class BulletCylinderHud final : private BulletCylinderTurn {
 public:
  static constexpr int32_t kPlayers = 25;
  static constexpr int32_t kMostBullets = 100;
  static constexpr int32_t kRows = 9;              // rows the question shows, stock icons
  static constexpr int32_t kDebateRows = TruthBulletList::kRows;
  static constexpr int32_t kAfterimage = 15;       // 16-23 its copies, for bullets 1-8
  static constexpr int32_t kAfterimages = 9;
  static constexpr int32_t kLieOffset = 1000;
  enum Player : int32_t { kQuestion = 0, kScrollMarks = 1, kPages = 2, kSlider = 3, kDetailScroll = 4,
                          kDetailImage = 5, kCylinder = 6, kGuide = 7, kTime = 8, kDetail = 9, kDetailDebate = 10,
                          kFrame = 11, kGun = 12, kLoadEffect = 13, kLoadEffectPanic = 14, kHint = 24 };
  enum PlayerState : int32_t { kLoaded = 3, kShown = 4, kReleasing = 5 };

  static constexpr int32_t kDetailCapacity = 2048;  // UTF-16 units with the terminator
  static constexpr int32_t kImageBuffers = 2;

  // `items` draw the question's explanation text (TextScrollBox).
  BulletCylinderHud(FlashSlots& flash, TrialHudStory& story, TruthBulletDraw& draw, TrialStatusHud& status,
                    DebateHud& debate, TextScrollItem& items = NoTextScrollItem());
  ~BulletCylinderHud() override;
  BulletCylinderHud(const BulletCylinderHud&) = delete;
  BulletCylinderHud& operator=(const BulletCylinderHud&) = delete;

  void StartBulletChoice(int32_t time_limit, const char16_t* question);
  // 0 prepare the debate's cylinder, 1 start the loading effect, 2 show it,
  // 3 close it after a shot, 4 release everything.
  void Command(int32_t kind);
  void SetMode(int32_t mode) { mode_ = mode; }
  // 0 open the explanation, 1 fire, 2 close the explanation, 3 previous, 4 next.
  void Input(int32_t kind, float speed);
  void SetLieMode(int32_t on);
  void Reopen();
  // The bullet under the cursor, + 1000 while it is turned into a lie; -1 none.
  int32_t GetSelectedValue() const;
  int32_t IsInputReady() const { return input_ready_; }
  void Update();

  int32_t GetPhase() const { return phase_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetVisibleCount() const { return visible_count_; }
  int32_t GetBulletCount() const { return bullet_count_; }
  int32_t GetTimeLimit() const { return time_limit_; }
  int32_t GetPlayerState(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].state : -1; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  const TruthBulletList* GetWheel() const { return wheel_; }
  int32_t GetImagePage() const { return image_page_; }
  int32_t GetImagePageCount() const { return image_page_count_; }
  int32_t GetHintState() const { return hint_state_; }
  // The debates' explanation as the window shows it (CR LF pairs removed).
  const char16_t* GetDetailText() const { return detail_text_; }
  const TextScrollBox* GetScrollBox() const { return scroll_box_; }
  // The seven time digits of a count of frames, as the time display shows them.
  static void TimeDigits(int32_t frames, int32_t out[7]);

 private:
  void _StepPlayers();
  void _Play(int32_t p, const char* label);
  void _Active(int32_t p, int32_t on);
  BulletCylinderRows* _Rows() override { return wheel_; }
  void _FanRows() override;
  void _CloseRows() override;
  void _Fire(float speed) override;
  bool _MayTurn() override { return !story_->ReadInput().lb_held; }
  void _ExplanationOpening() override { _Play(kGun, "fl_out"); }
  void _BeforeExplanationStep() override;
  void _ExplanationClosing() override;
  void _ExplanationClosed() override { _ReleaseImages(); }
  void _ScriptFlow(const TrialHudInput& input);
  void _DebateFlow(const TrialHudInput& input);
  void _ScriptLoaded();
  void _DebateLoaded();
  void _FlyIn(const TrialHudInput& input);
  void _Show(const char* label);
  void _StockIcons();
  void _Time();
  void _Move(int32_t step);
  void _EndQuestion();
  void _ReleaseFlow();
  bool _AllLoaded(int32_t first, int32_t last) const;
  int32_t _EffectiveMode() const { return lie_ != 0 ? 1 : mode_; }
  int32_t _BulletAtCursor() const;
  // The explanation (bullet_cylinder_explain.cpp): texts, the question's
  // refresh and page turn, the two picture buffers, the skill hint.
  void _Texts() override;
  void _Refresh(const TrialHudInput& input);
  // The explanation's scroll mark, shown while the text is taller than its body.
  void _ScrollMark();
  void _TurnPage(bool back);
  void _Images();
  void _ReleaseImages();
  void _Hint();
  void _Dictionary(int32_t p, const char* key, const char16_t* text);
  struct ImageBuffer {
    int32_t state = 0;  // 0 none, 1 wanted, 2 request, 3 loading, 4 loaded
    int32_t bullet = -1;
    char path[TrialHudElement::kPathSize] = {};
  };

  FlashSlots* flash_;
  TruthBulletDraw* draw_;
  TrialStatusHud* status_;
  DebateHud* debate_;
  TextScrollItem* items_;
  TrialHudElement players_[kPlayers];
  TruthBulletList* wheel_ = nullptr;
  int32_t mode_ = 6;
  int32_t debate_flag_ = 0;
  int32_t bullet_ids_[kMostBullets] = {};
  int32_t wheel_top_ = 0, list_top_ = 0;
  int32_t start_request_ = 0;
  int32_t lie_ = 0;
  const char16_t* question_ = nullptr;
  int32_t time_limit_ = -1;
  int32_t question_shown_ = 0;
  TextScrollBox* scroll_box_ = nullptr;
  const char16_t* explanation_ = nullptr;
  float detail_alpha_ = 1.0f;
  char16_t detail_text_[kDetailCapacity] = {};
  int32_t current_bullet_ = -1;
  int32_t image_page_ = 0, shown_image_page_ = 0, image_page_count_ = 0;
  ImageBuffer images_[kImageBuffers];
  int32_t hint_state_ = 0;  // 0 off, 2 wanted, 3 shown
};
