#pragma once
// The pictures of the key-item use screen and the present notice
// (make_flash_textures):
//   adv_item.srd          the key-item screen's texture list (see
//                         flash/adv/adv_item.txt): 0 the item slot's icon
//                         before the screen puts the chapter's picture on it,
//                         1-3 the panel in window looks 1, 0 and 2, 4-6 the
//                         slot frame likewise, 7 the cursor's glow, 8 the
//                         refusal cross, 9/11/13 the guide band, 10/12/14 its
//                         rim (slots 3, 6, 9, 10 take their look's picture)
//   key_02/key_2_<n>.srd  chapter 2's key pictures 0-3, packed whole as
//                         flash/adv/ktcpack/key_02.ktc
//   m_get.srd             the present notice: 0 its panel, 1 the "new" badge,
//                         2 the icon before the present's picture is put on it
//   program_present_present_icon_<n>.srd   the presents' pictures 0 and 1,
//                         packed as flash/common/program/present/present_icon_<n>.ktc
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct KeyItemContainer {
  std::string file;  // "<package>.srd", or "<folder>/<entry>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<KeyItemContainer> KeyItemContainers();
