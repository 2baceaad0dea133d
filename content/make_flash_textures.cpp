// Draws the texture containers of the sample game's flash screens (the
// "texture.srd" of each flash package, with its ".srdv"), texture i filling
// texture slot i of the screen's movie (content/flash/):
//   adv_kaiwa_window.srd  0 the message panel, 1 the accent line under the text
//   adv_window_name.srd   0 and 1 empty name pictures (the message window puts
//                         the speaker's name there), 2 the name plate
//   adv_choices.srd       0 the panel of an answer's row, 1 the row under the
//                         cursor, 2 the check mark of an answer picked before
//   title_menu.srd        0 the backdrop, 1 the band behind the title
//   dbg_title.srd         the debug title's: 0 the backdrop, 1 the band behind its name
//   vodeza_title.srd      the date mode's title: as title_menu.srd
//   vodeza_title_sele.srd 0 an entry's row, 1 the row under the cursor
//   vodeza_window.srd     0 the confirmation window's panel, 1 the answer under the cursor
//   caution_download.srd, caution_gro.srd   0 the panel of a caution screen
//                         (content/boot/), blue or amber rimmed
//   ev_gull.srd           0 the gull over the quay (the prologue's event flash)
//   cutin_001.srd        0 the gull's cut-in band
//   adv_kinemax_3.srd, adv_dot_filter.srd, common_bg.srd   the cut-in
//                         screen's panels, dot filter and background
//                         (cutin_textures.h)
//   t_resultt_*.srd       the trial result screen's (result_screen_textures.h)
//   t_status_*.srd, t_time*.srd, t_speaker.srd   the trial status display's
//                         (trial_hud_textures.h)
//   adv_cutin.srd, adv_kotodama.srd, adv_bgm*.srd, adv_chapter_level.srd,
//   adv_visualiser.srd, program_*.srd   the story's program layers and status
//                         displays, and the program pictures (program_textures.h)
//   adv_search_*.srd, adv_map_*.srd ...   the exploration HUD's (field_hud_textures.h)
//   climax_*.srd, t_climax_*.srd, t_minigame_*.srd, t_timeup.srd   the closing
//                         comic's and its event screens', and its piece pictures
//                         in climax_koma_01/ (climax_textures.h)
//   t_gameover.srd        the minigames' game-over screen (climax_textures.h)
//   t_kai_cutin_velmarn.srd   the minigames' solved cut-in (climax_textures.h)
//   t_choice*.srd, retry_window*.srd   the trial choice prompt's and the
//                         retry window's (trial_choice_textures.h)
//   studio_logo.srd       the start-up logo picture (not a flash texture: the
//                         logo mode draws it over the whole screen)
//   adv_common_page.srd, vodeza_common_page.srd, vodeza_kaiwa_window.srd   the
//                         message windows' page icons and the date's window
//                         (message_window_textures.h)
//   common_backlog.srd    the backlog screen's panel, rows, scroll bar, voice
//                         mark, faces and name pictures (backlog_textures.h)
//   adv_item.srd, key_02/, m_get.srd, program_present_*.srd   the key-item use
//                         screen, chapter 2's key pictures and the present
//                         notice (key_item_textures.h)
//   adv_reaction_voice*.srd, adv_levelup.srd   the status displays' reaction-voice
//                         ring and level-up banner (status_ring_textures.h)
//   g_bg_00.srd to g_bg_02.srd   the extras' backgrounds (gallery_bg_textures.h)
// Pictures are drawn at a quarter of their size on screen where they are
// smooth (the movies scale them up), from signed distances with one texel of
// antialiasing.
//
// Usage: make_flash_textures OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "climax_textures.h"
#include "cutin_textures.h"
#include "field_hud_textures.h"
#include "program_textures.h"
#include "result_screen_textures.h"
#include "trial_hud_textures.h"
#include "sdf_canvas.h"
#include "vodeza_textures.h"
#include "pworld_textures.h"
#include "trial_debate_textures.h"
#include "trial_debate_hud_textures.h"
#include "trial_choice_textures.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "message_window_textures.h"
#include "backlog_textures.h"
#include "key_item_textures.h"
#include "dig_textures.h"
#include "court_textures.h"
#include "student_roster.h"
#include "theory_arming_textures.h"
#include "trial_panic_textures.h"
#include "trial_rebuttal_hud_textures.h"
#include "trial_rebuttal_sword_textures.h"
#include "trial_scrum_textures.h"
#include "status_ring_textures.h"
#include "briefing_textures.h"
#include "gallery_bg_textures.h"

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::Mix;
using sdf::Ring;
using sdf::RoundBox;
using sdf::Segment;

// 400 x 70, shown at 1600 x 280: a dark glass panel with a lighter rim.
Canvas MessagePanel() {
  Canvas c(400, 70);
  c.Fill(RoundBox(200, 35, 199, 34, 10), Color{0.55f, 0.78f, 0.86f, 0.95f});
  c.Fill(RoundBox(200, 35, 197, 32, 9), [](float, float y) {
    return Mix(Color{0.05f, 0.10f, 0.16f, 0.88f}, Color{0.02f, 0.04f, 0.08f, 0.92f}, y / 70.0f);
  });
  c.Fill(RoundBox(200, 8, 190, 3, 3), Color{1, 1, 1, 0.06f});
  return c;
}

// 320 x 72: the plate the speaker's name sits on.
Canvas NamePlate() {
  Canvas c(320, 72);
  c.Fill(RoundBox(160, 36, 158, 34, 14), Color{0.55f, 0.78f, 0.86f, 1});
  c.Fill(RoundBox(160, 36, 155, 31, 12), [](float x, float) {
    return Mix(Color{0.16f, 0.36f, 0.46f, 0.96f}, Color{0.06f, 0.14f, 0.22f, 0.96f}, x / 320.0f);
  });
  return c;
}

// 500 x 40, shown at 1000 x 80: a row of the choice window, its rim and fill
// running from the left colours to the right ones.
Canvas ChoiceRow(Color rim_left, Color rim_right, Color fill_left, Color fill_right) {
  Canvas c(500, 40);
  c.Fill(RoundBox(250, 20, 249, 19, 8), [=](float x, float) { return Mix(rim_left, rim_right, x / 500.0f); });
  c.Fill(RoundBox(250, 20, 247, 17, 7), [=](float x, float) { return Mix(fill_left, fill_right, x / 500.0f); });
  return c;
}

Canvas ChoiceRowPlain() {
  return ChoiceRow(Color{0.55f, 0.78f, 0.86f, 0.95f}, Color{0.55f, 0.78f, 0.86f, 0.35f},
                   Color{0.06f, 0.12f, 0.20f, 0.92f}, Color{0.03f, 0.06f, 0.10f, 0.55f});
}

// The row under the cursor: light behind the dark text of the cursor's answer.
Canvas ChoiceRowHot() {
  return ChoiceRow(Color{0.85f, 0.97f, 1.0f, 0.98f}, Color{0.85f, 0.97f, 1.0f, 0.98f},
                   Color{0.62f, 0.86f, 0.94f, 0.96f}, Color{0.78f, 0.92f, 0.98f, 0.80f});
}

// 32 x 32, shown at 48 x 48: a check mark.
Canvas CheckMark() {
  Canvas c(32, 32);
  c.Fill(Segment(6, 17, 13, 25, 2.5f), Color{0.60f, 0.92f, 0.70f, 1});
  c.Fill(Segment(13, 25, 27, 7, 2.5f), Color{0.60f, 0.92f, 0.70f, 1});
  return c;
}

Canvas Empty() { return Canvas(8, 8); }

// 480 x 270, shown at 1920 x 1080: a night gradient with rings and glints.
Canvas TitleBackdrop() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    const float t = y / 270.0f;
    const Color top{0.03f, 0.05f, 0.14f, 1}, bottom{0.16f, 0.08f, 0.22f, 1};
    Color base = Mix(top, bottom, t);
    // Faint diagonal stripes.
    const float stripe = 0.5f + 0.5f * std::sin((x + y) * 0.09f);
    return Mix(base, Color{0.10f, 0.14f, 0.28f, 1}, stripe * 0.25f * (1 - t));
  });
  c.Fill(Ring(360, 120, 90, 1.2f), Color{0.55f, 0.78f, 0.95f, 0.35f});
  c.Fill(Ring(360, 120, 70, 0.6f), Color{0.55f, 0.78f, 0.95f, 0.25f});
  c.Fill(Ring(110, 220, 130, 0.8f), Color{0.85f, 0.55f, 0.90f, 0.20f});
  const float glints[][3] = {{40, 30, 1.4f}, {150, 60, 1.0f}, {230, 25, 1.6f}, {300, 200, 1.1f},
                             {420, 40, 1.3f}, {455, 230, 1.0f}, {80, 140, 0.9f}, {200, 240, 1.2f}};
  for (const auto& g : glints) c.Fill(Circle(g[0], g[1], g[2]), Color{0.95f, 0.95f, 1.0f, 0.9f});
  return c;
}

// 480 x 270, shown at 1920 x 1080: the debug title's backdrop, a dark
// slate with a fine grid (a work screen, plainly not the product's title).
Canvas DebugBackdrop() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    const Color base = Mix(Color{0.05f, 0.09f, 0.10f, 1}, Color{0.02f, 0.04f, 0.05f, 1}, y / 270.0f);
    const bool line = std::fmod(x, 30.0f) < 1.0f || std::fmod(y, 30.0f) < 1.0f;
    return line ? Mix(base, Color{0.20f, 0.45f, 0.40f, 1}, 0.5f) : base;
  });
  return c;
}

// 512 x 32: the band the title stands on, clear at both ends.
Canvas TitleBand() {
  Canvas c(512, 32);
  c.Paint([](float x, float y) {
    const float edge = std::clamp((1.0f - std::fabs(x - 256) / 256) * 2.5f, 0.0f, 1.0f);
    const float middle = 1.0f - std::fabs(y - 16) / 16;
    return Color{0.08f, 0.16f, 0.30f, edge * (0.55f + 0.3f * middle)};
  });
  c.Fill(RoundBox(256, 1, 256, 1, 0), [](float x, float) {
    return Color{0.55f, 0.85f, 0.95f, std::clamp((1.0f - std::fabs(x - 256) / 256) * 2.0f, 0.0f, 1.0f)};
  });
  c.Fill(RoundBox(256, 31, 256, 1, 0), [](float x, float) {
    return Color{0.55f, 0.85f, 0.95f, std::clamp((1.0f - std::fabs(x - 256) / 256) * 2.0f, 0.0f, 1.0f)};
  });
  return c;
}

// 350 x 150, shown at 1400 x 600: a dark panel with a rim and a bar at its top.
Canvas CautionPanel(Color rim) {
  Canvas c(350, 150);
  c.Fill(RoundBox(175, 75, 174, 74, 12), rim);
  c.Fill(RoundBox(175, 75, 171, 71, 10), [](float, float y) {
    return Mix(Color{0.07f, 0.09f, 0.13f, 0.96f}, Color{0.03f, 0.04f, 0.07f, 0.96f}, y / 150.0f);
  });
  c.Fill(RoundBox(175, 40, 150, 1.2f, 1), Color{rim.r, rim.g, rim.b, 0.8f});  // under the heading
  return c;
}

// 480 x 270, shown at 1920 x 1080: the studio's mark (the boot movie's last
// picture, held): a ring round a diamond over a deep blue glow.
Canvas StudioLogo() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    const float d = std::sqrt((x - 240) * (x - 240) + (y - 135) * (y - 135));
    return Mix(Color{0.08f, 0.16f, 0.26f, 1}, Color{0.03f, 0.06f, 0.12f, 1}, std::min(d / 270.0f, 1.0f));
  });
  c.Fill(Ring(240, 135, 87, 3), Color{0.62f, 0.86f, 0.95f, 1});
  c.Fill([](float x, float y) { return std::fabs(x - 240) + std::fabs(y - 135) - 51; }, Color{0.96f, 0.97f, 1.0f, 1});
  c.Fill(RoundBox(240, 250, 60, 1.5f, 1), Color{0.62f, 0.86f, 0.95f, 0.7f});
  return c;
}

// 256 x 128: a gull in flight, wings drawn as two bent strokes, on clear.
Canvas Gull() {
  Canvas c(256, 128);
  const Color white{0.96f, 0.97f, 1.0f, 1};
  c.Fill(sdf::Segment(40, 50, 90, 34, 4), white);
  c.Fill(sdf::Segment(90, 34, 128, 70, 4), white);
  c.Fill(sdf::Segment(128, 70, 166, 34, 4), white);
  c.Fill(sdf::Segment(166, 34, 216, 50, 4), white);
  c.Fill(Circle(128, 72, 7), white);
  return c;
}

// 480 x 90, shown at 1920 x 360: a band of dusk with the gull in it.
Canvas GullBand() {
  Canvas c(480, 90);
  c.Paint([](float, float y) { return Mix(Color{0.85f, 0.55f, 0.35f, 0.9f}, Color{0.30f, 0.18f, 0.30f, 0.9f}, y / 90.0f); });
  const Color dark{0.08f, 0.06f, 0.10f, 1};
  c.Fill(sdf::Segment(200, 40, 225, 30, 2.5f), dark);
  c.Fill(sdf::Segment(225, 30, 240, 50, 2.5f), dark);
  c.Fill(sdf::Segment(240, 50, 255, 30, 2.5f), dark);
  c.Fill(sdf::Segment(255, 30, 280, 40, 2.5f), dark);
  return c;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

struct Picture {
  const char* name;
  Canvas canvas;
};

bool WriteContainer(const std::string& path, const std::vector<Picture>& pictures) {
  SrdWriter writer;
  std::string error;
  for (const Picture& picture : pictures) {
    const std::vector<uint8_t> rgba = picture.canvas.Rgba8();
    SrdTexture texture;
    if (!BuildSrdTexture(picture.name, rgba.data(), uint32_t(picture.canvas.width()),
                         uint32_t(picture.canvas.height()), SrdTextureEncoding::kRgba8, false, &texture, &error) ||
        !AddSrdTexture(&writer, texture, &error)) {
      std::fprintf(stderr, "make_flash_textures: %s: %s\n", picture.name, error.c_str());
      return false;
    }
  }
  SrdImages images;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_flash_textures: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (!WriteFile(path, images.srd) || !WriteFile(path + "v", images.srdv)) {
    std::fprintf(stderr, "make_flash_textures: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteCutInContainers(const std::string& dir) {
  using namespace cutin_textures;
  const Color dark{0.12f, 0.12f, 0.14f, 1};
  return WriteContainer(dir + "/adv_kinemax_3.srd",
                        {{"frame_amber", FrameBar(Color{0.55f, 0.35f, 0.10f, 1}, Color{1.0f, 0.80f, 0.35f, 1})},
                         {"frame_pale", FrameBar(Color{0.55f, 0.70f, 0.80f, 1}, Color{0.97f, 0.98f, 1.0f, 1})},
                         {"frame_teal", FrameBar(Color{0.10f, 0.40f, 0.40f, 1}, Color{0.45f, 0.95f, 0.90f, 1})},
                         {"panel_plate", Plate()},
                         {"view_1", Flat(dark)},
                         {"view_0", Flat(dark)},
                         {"view_2", Flat(dark)},
                         {"speech_line", SpeechLine()}}) &&
         WriteContainer(dir + "/adv_dot_filter.srd", {{"dots", Dots()}, {"mascot", Mascot()}}) &&
         WriteContainer(dir + "/common_bg.srd", {{"background", Flat(Color{0.5f, 0.5f, 0.5f, 1})}});
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_flash_textures OUT_DIR [FONT.ttf]\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The font draws the students' names into the trial's pictures.
  if (argc == 3 && !OpenNameLetters(argv[2])) {
    std::fprintf(stderr, "make_flash_textures: %s: not a font FreeType reads\n", argv[2]);
    return 1;
  }
  const bool ok = WriteContainer(dir + "/adv_kaiwa_window.srd", {{"window_panel", MessagePanel()},
                                                                  {"window_line", sdf::AccentLine(Color{0.55f, 0.85f, 0.95f, 1.0f})}}) &&
                  WriteContainer(dir + "/adv_window_name.srd", {{"name_new", Empty()},
                                                                 {"name_old", Empty()},
                                                                 {"name_plate", NamePlate()}}) &&
                  WriteContainer(dir + "/adv_choices.srd", {{"choice_row", ChoiceRowPlain()},
                                                                {"choice_hot", ChoiceRowHot()},
                                                                {"choice_check", CheckMark()}}) &&
                  WriteContainer(dir + "/title_menu.srd", {{"title_back", TitleBackdrop()},
                                                           {"title_band", TitleBand()}}) &&
                  WriteContainer(dir + "/dbg_title.srd", {{"debug_back", DebugBackdrop()},
                                                          {"debug_band", TitleBand()}}) &&
                  WriteContainer(dir + "/vodeza_title.srd", {{"title_back", TitleBackdrop()},
                                                             {"title_band", TitleBand()}}) &&
                  WriteContainer(dir + "/vodeza_title_sele.srd", {{"entry_row", ChoiceRowPlain()},
                                                                  {"entry_hot", ChoiceRowHot()}}) &&
                  WriteContainer(dir + "/vodeza_window.srd", {{"window_panel", MessagePanel()},
                                                              {"answer_hot", ChoiceRowHot()}}) &&
                  WriteContainer(dir + "/caution_download.srd",
                                 {{"caution_panel", CautionPanel(Color{0.55f, 0.78f, 0.95f, 1})}}) &&
                  WriteContainer(dir + "/caution_gro.srd", {{"caution_panel", CautionPanel(Color{0.95f, 0.70f, 0.35f, 1})}}) &&
                  WriteContainer(dir + "/ev_gull.srd", {{"gull", Gull()}}) &&
                  WriteContainer(dir + "/cutin_001.srd", {{"gull_band", GullBand()}}) &&
                  WriteCutInContainers(dir) &&
                  WriteContainer(dir + "/studio_logo.srd", {{"studio_logo", StudioLogo()}});
  bool results = ok;
  // Every drawn set is a list of containers, each a file of named pictures.
  const auto write_all = [&](const auto& containers) {
    for (const auto& container : containers) {
      std::error_code error;
      std::filesystem::create_directories(std::filesystem::path(dir + "/" + container.file).parent_path(), error);
      std::vector<Picture> pictures;
      for (const auto& [name, canvas] : container.pictures) pictures.push_back({name.c_str(), canvas});
      results = results && WriteContainer(dir + "/" + container.file, pictures);
    }
  };
  write_all(ResultScreenContainers());
  write_all(TrialHudContainers());
  write_all(FieldHudContainers());
  write_all(VodezaContainers());
  write_all(ProgramContainers());
  write_all(ClimaxContainers());
  write_all(TrialDebateContainers());
  write_all(TrialDebateHudContainers());
  write_all(TrialChoiceContainers());
  write_all(MessageWindowContainers());
  write_all(BacklogContainers());
  write_all(KeyItemContainers());
  results = results && WriteDigTextures(dir);
  write_all(TrialPanicContainers());
  write_all(TrialRebuttalHudContainers());
  results = results && WriteTheoryArmingTextures(dir);
  write_all(StatusRingContainers());
  write_all(TrialRebuttalSwordContainers());
  results = results && WriteCourtTextures(dir);
  write_all(PWorldContainers());
  write_all(BriefingContainers());
  write_all(TrialScrumContainers());
  write_all(GalleryBgContainers());
  return results ? 0 : 1;
}
