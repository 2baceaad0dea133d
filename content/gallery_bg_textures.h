#pragma once
// The extras' backgrounds (make_flash_textures): g_bg_00.srd to g_bg_02.srd,
// one picture each (texture 0 of content/gallery/g_bg.txt), 480 x 270 shown
// over the whole 1920 x 1080 screen. The extras pick one at random and keep
// it under the extras menu and the galleries, so the three share a layout
// (a quiet middle for the menus' centred text, framed pictures along the top
// and bottom edges) and differ in their colours.
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct GalleryBgContainer {
  std::string file;  // the container's file name
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

inline constexpr int kGalleryBgCount = 3;

std::vector<GalleryBgContainer> GalleryBgContainers();
