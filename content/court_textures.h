#pragma once
// The spot selection's and the vote's pictures of the sample game
// (make_flash_textures), under OUT_DIR/court/: the spot set 1, a study with
// three places, as "bgd_001.srd" (the picture) and "spot_001_sel.srd" (its
// 480 x 272 selection mask, written texel by texel: the chest in spot 1's
// blue, the window in spot 9's (0, 145, 250), the desk in spot 2's
// (5, 250, 3), and a rug in (0, 150, 240), which is no spot's colour), the
// vote's sixteen portraits "chara_img_000.srd" to "chara_img_015.srd"; and
// the screens' textures OUT_DIR/t_sub_*.srd (spot selection: the picture's
// frame, the cursor, the question panel, the title band) and
// OUT_DIR/t_tohyo_*.srd, t_tosen_*.srd (the vote's pages: panels, plates,
// the cursor, the ticks).
#include <string>

bool WriteCourtTextures(const std::string& out_dir);
