#pragma once
// The pictures of the message windows' page icons and of the date's
// conversation window (make_flash_textures):
// "adv_common_page.srd", the adventure's, four parts (the arrow that asks
// for the next page, the auto mark, the press glow, the disc under the
// arrow) in three window looks each, entry 3p + 1 being look 0 of part p,
// 3p look 1 and 3p + 2 look 2 (the message window copies them by the
// story's window look); "vodeza_common_page.srd", the date mode's, its
// parts by day and night as the date's message window indexes them;
// "vodeza_kaiwa_window.srd", the date's light panel (its text is written in
// the dark colours of the date's colour column) and its accent line, then
// both by day and night under the names the date's window sets on its parts
// ("base_day_beta.png", "base_night_beta.png", "ef_day_ef.png", "ef_night_ef.png").
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct MessageWindowContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<MessageWindowContainer> MessageWindowContainers();
