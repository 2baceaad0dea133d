#pragma once
// The pictures of the backlog screen (make_flash_textures),
// "common_backlog.srd": texture slot i of the screen's movie is entry i (the
// panel, the name bases off and on, the scroll bar's bar, light track and
// dark track, the voice mark and its lit ring), then the faces and name
// pictures the screen picks by their names ("chara_icon_<face>.png",
// "chara_name_<face>_US.png") for the sample's speakers 0, 1 and 15.
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct BacklogContainer {
  std::string file;  // "<package>.srd"
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<BacklogContainer> BacklogContainers();
