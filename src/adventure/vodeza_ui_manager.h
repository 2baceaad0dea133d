#pragma once
// VodezaUiManager: the date mode's own screens, which the facade makes for
// its date-mode kind once its owner passes what they draw with and read:
// the date's message window, the three-way answers, the heads-up display,
// the destination list, the diagnosis and the day banner. Each is stepped
// every frame in that order, also while closed (the HUD and the banner load
// at once and keep their packages); deleting the manager releases every
// slot of every screen. The ordinary choice window, the cut-in screen and
// the exploration display are the facade's own, shared with the adventure.
#include <cstdint>

#include "adventure/adv_pictures.h"
#include "adventure/vodeza_choice_window.h"
#include "adventure/vodeza_date_select.h"
#include "adventure/vodeza_day_banner.h"
#include "adventure/vodeza_diagnosis.h"
#include "adventure/vodeza_hud.h"
#include "adventure/vodeza_message_window.h"

class VodezaUiManager {
 public:
  // All of them must outlive the manager; `rows` are copied. The message
  // window's name pictures come from `pictures`.
  VodezaUiManager(FlashSlots& flash, VodezaHost& host, AdvUiSound& sound, BgmVisualizerSource& music,
                  const VodezaDateRows& rows, AdvPictures& pictures = NoAdvPictures())
      : rows_(rows),
        message_(flash, host, pictures),
        choice_(flash, host, sound),
        hud_(flash, host, music),
        date_select_(flash, host, sound, rows_),
        diagnosis_(flash, host, sound),
        day_banner_(flash, host) {}
  ~VodezaUiManager();
  VodezaUiManager(const VodezaUiManager&) = delete;
  VodezaUiManager& operator=(const VodezaUiManager&) = delete;

  // The screens after the message window, which the facade steps first
  // with the story's input and auto mode.
  void Update(const VodezaInput& input);
  // The HUD has loaded every flash (the facade, which steps the message
  // window, waits for that too).
  bool IsReady() const { return hud_.IsLoaded(); }
  // The three-way answers (the seconds never run out; cancel never picks).
  bool OpenChoice(int32_t count, int32_t seconds, const char16_t* const texts[4]) {
    return choice_.Open(count, seconds, texts, 0);
  }

  VodezaMessageWindow& message_window() { return message_; }
  const VodezaMessageWindow& message_window() const { return message_; }
  VodezaChoiceWindow& choice() { return choice_; }
  VodezaHud& hud() { return hud_; }
  VodezaDateSelect& date_select() { return date_select_; }
  VodezaDiagnosis& diagnosis() { return diagnosis_; }
  VodezaDayBanner& day_banner() { return day_banner_; }

 private:
  VodezaDateRows rows_;  // before the list, which reads them
  VodezaMessageWindow message_;
  VodezaChoiceWindow choice_;
  VodezaHud hud_;
  VodezaDateSelect date_select_;
  VodezaDiagnosis diagnosis_;
  VodezaDayBanner day_banner_;
};
