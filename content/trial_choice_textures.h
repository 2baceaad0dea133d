#pragma once
// The trial choice prompt's and the retry window's pictures, for
// make_flash_textures (content/flash/trial/t_choice*.txt, retry_window*.txt):
//   t_choice.srd          0 an answer's row, 1 the row under the cursor, 2 the
//                         check mark of an answer confirmed before
//   t_choice_frame.srd    0 the frame's panel, then the countdown's digits by
//                         name ("t_choice_time_num_000.png" ... "_009.png")
//   t_choice_time.srd     0 the time gauge's track, 1 its bar
//   retry_window.srd      0 the window's panel, 1 a choice's row, 2 the row
//                         under the cursor
//   retry_window_bikkuri.srd  0 the surprise mark
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialChoiceContainers();
