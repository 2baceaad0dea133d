#pragma once
// The argument battle's pictures of the sample game (make_flash_textures),
// under OUT_DIR/theory_arming/: "riron_stage1.srd", stage 1's corridor (a
// long hall of arches in perspective, the argument's way to its end), and
// "t_riron_zel-kchain_000.srd", the link picture of chapter 6's chains
// (writers/theory_chain_texture.h).
#include <string>

bool WriteTheoryArmingTextures(const std::string& out_dir);
