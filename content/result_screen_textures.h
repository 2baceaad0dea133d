#pragma once
// The trial result screen's pictures, for make_flash_textures: the texture
// lists of its seven flash packages (content/flash/trial/t_resultt_*.txt)
// and the background picture of each chapter. The screen picks textures by
// number, so each list puts its pictures where the screen looks for them:
//   t_resultt_img.srd    0 the score panel, 1-10 the digits 9-0 (the selected
//                        phase's number), 11 the skill mark, 20-29 the digits
//                        9-0 (total, medals), 32-34 the rank marks 0-2,
//                        36-41 the chapter badges 6-1
//   t_resultt_list.srd   0-9 and 10-19 the digits 9-0 (scores, phase numbers),
//                        20 a row's panel, 26-28 the rank marks 0-2, 29 the
//                        hidden-route mark, then the phase kinds' icons by name
//   t_resultt_list_scroll.srd   0 the track, 1 the bar
//   t_resultt_ura.srd    0 the panel, 1 a found route, 2 a route not found,
//                        6-15 the digits 9-0
//   t_resultt_window.srd 0 the panel, 1 the no-penalty mark, 2 the minus
//                        sign, 5-14 the digits 9-0
//   t_resultt_header.srd 0 the header band, 5-10 the chapter badges 6-1
//   t_resultt_bg.srd     0 the backdrop until the chapter's picture comes
//   t_resultt_bg_NNN.srd 0 chapter NNN's backdrop (a package of its own)
// Numbers are seven-segment digits; the rest are flat marks.
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct ResultScreenContainer {
  std::string file;  // the container's file name
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<ResultScreenContainer> ResultScreenContainers();

// 40 x 56: a seven-segment digit 0-9 (10: the minus sign alone), shared by
// the screens that show numbers.
sdf::Canvas SevenSegmentDigit(int d, sdf::Color ink);
