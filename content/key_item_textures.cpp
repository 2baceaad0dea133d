#include "key_item_textures.h"

#include <algorithm>
#include <cmath>

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::RoundBox;
using sdf::Segment;

// 200 x 80, shown at 1200 x 480: the dark glass the items stand on, its rim
// in the window look's colour.
Canvas Panel(Color rim) {
  Canvas c(200, 80);
  c.Fill(RoundBox(100, 40, 99, 39, 6), rim);
  c.Fill(RoundBox(100, 40, 97, 37, 5), [](float, float y) {
    return sdf::Mix(Color{0.10f, 0.14f, 0.20f, 0.92f}, Color{0.05f, 0.07f, 0.10f, 0.95f}, y / 80.0f);
  });
  return c;
}

// 48 x 48, shown at 240 x 240: an item's slot, a rounded frame.
Canvas SlotFrame(Color color) {
  Canvas c(48, 48);
  c.Fill(RoundBox(24, 24, 23, 23, 6), color);
  c.Fill(RoundBox(24, 24, 20, 20, 4), Color{0.02f, 0.03f, 0.05f, 0.85f});
  return c;
}

// 64 x 64: the glow around the slot under the cursor.
Canvas Glow() {
  Canvas c(64, 64);
  c.Paint([](float x, float y) {
    const float d = std::max(std::fabs(x - 32), std::fabs(y - 32)) / 32.0f;
    return Color{1.0f, 0.85f, 0.35f, std::clamp((d - 0.72f) / 0.1f, 0.0f, 1.0f) * std::clamp((1.0f - d) / 0.1f, 0.0f, 1.0f)};
  });
  return c;
}

// 48 x 48: the red cross over a refused item.
Canvas Cross() {
  Canvas c(48, 48);
  const Color red{0.95f, 0.20f, 0.20f, 0.95f};
  c.Fill(Segment(10, 10, 38, 38, 4), red);
  c.Fill(Segment(38, 10, 10, 38, 4), red);
  return c;
}

Canvas Swatch(Color color) {
  Canvas c(4, 4);
  c.Fill(RoundBox(2, 2, 2, 2, 0), color);
  return c;
}

// 64 x 64, shown at 200 x 200: a key picture, a symbol on a disc.
Canvas KeyPicture(int n) {
  static const Color backs[4] = {{0.85f, 0.70f, 0.30f, 1}, {0.40f, 0.70f, 0.90f, 1}, {0.45f, 0.80f, 0.50f, 1},
                                 {0.80f, 0.45f, 0.75f, 1}};
  const Color ink{0.08f, 0.08f, 0.10f, 1};
  Canvas c(64, 64);
  c.Fill(Circle(32, 32, 30), backs[n & 3]);
  switch (n & 3) {
    case 0:  // a ticket
      c.Fill(RoundBox(32, 32, 18, 11, 3), ink);
      c.Fill(Circle(14, 32, 4), backs[0]);
      break;
    case 1:  // an oil can
      c.Fill(RoundBox(30, 36, 12, 12, 3), ink);
      c.Fill(Segment(40, 28, 50, 18, 2.5f), ink);
      break;
    case 2:  // a rolled chart
      c.Fill(RoundBox(32, 32, 16, 10, 2), ink);
      c.Fill(Segment(20, 28, 44, 28, 1.2f), backs[2]);
      c.Fill(Segment(20, 35, 44, 35, 1.2f), backs[2]);
      break;
    default:  // a token
      c.Fill(sdf::Ring(32, 32, 13, 3), ink);
      c.Fill(Circle(32, 32, 4), ink);
      break;
  }
  return c;
}

// 240 x 72, shown at 960 x 288: the notice's panel.
Canvas NoticePanel() {
  Canvas c(240, 72);
  c.Fill(RoundBox(120, 36, 119, 35, 8), Color{0.95f, 0.80f, 0.40f, 1});
  c.Fill(RoundBox(120, 36, 116, 32, 6), [](float, float y) {
    return sdf::Mix(Color{0.14f, 0.12f, 0.20f, 0.95f}, Color{0.06f, 0.05f, 0.10f, 0.97f}, y / 72.0f);
  });
  return c;
}

// 32 x 16: the "new" badge, a red tag with three dots.
Canvas NewBadge() {
  Canvas c(32, 16);
  c.Fill(RoundBox(16, 8, 15, 7, 5), Color{0.90f, 0.15f, 0.15f, 1});
  for (int i = 0; i < 3; ++i) c.Fill(Circle(9.0f + 7 * i, 8, 2), Color{1, 1, 1, 1});
  return c;
}

// 64 x 64: a present's picture.
Canvas PresentPicture(Color color) {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 36, 22, 20, 3), color);
  c.Fill(RoundBox(32, 36, 3, 20, 0), Color{0.95f, 0.90f, 0.30f, 1});
  c.Fill(RoundBox(32, 24, 24, 4, 1), Color{0.95f, 0.90f, 0.30f, 1});
  c.Fill(sdf::Ring(25, 12, 6, 2), Color{0.95f, 0.90f, 0.30f, 1});
  c.Fill(sdf::Ring(39, 12, 6, 2), Color{0.95f, 0.90f, 0.30f, 1});
  return c;
}

}  // namespace

std::vector<KeyItemContainer> KeyItemContainers() {
  const Color look1{0.55f, 0.75f, 0.95f, 1}, look0{0.95f, 0.95f, 0.95f, 1}, look2{0.95f, 0.65f, 0.35f, 1};
  std::vector<std::pair<std::string, Canvas>> item;
  item.emplace_back("icon_empty", Swatch(Color{0.3f, 0.3f, 0.35f, 1}));
  item.emplace_back("panel_1", Panel(look1));
  item.emplace_back("panel_0", Panel(look0));
  item.emplace_back("panel_2", Panel(look2));
  item.emplace_back("slot_1", SlotFrame(look1));
  item.emplace_back("slot_0", SlotFrame(look0));
  item.emplace_back("slot_2", SlotFrame(look2));
  item.emplace_back("cursor", Glow());
  item.emplace_back("refused", Cross());
  item.emplace_back("guide_1", Swatch(Color{0.10f, 0.16f, 0.26f, 0.9f}));
  item.emplace_back("guide_rim_1", Swatch(look1));
  item.emplace_back("guide_0", Swatch(Color{0.12f, 0.12f, 0.14f, 0.9f}));
  item.emplace_back("guide_rim_0", Swatch(look0));
  item.emplace_back("guide_2", Swatch(Color{0.22f, 0.14f, 0.08f, 0.9f}));
  item.emplace_back("guide_rim_2", Swatch(look2));
  std::vector<KeyItemContainer> out;
  out.push_back({"adv_item.srd", std::move(item)});
  for (int n = 0; n < 4; ++n) {
    out.push_back({"key_02/key_2_" + std::to_string(n) + ".srd", {{"key_2_" + std::to_string(n), KeyPicture(n)}}});
  }
  out.push_back({"m_get.srd",
                 {{"notice_panel", NoticePanel()}, {"new_badge", NewBadge()}, {"icon_empty", Swatch(Color{0.3f, 0.3f, 0.35f, 1})}}});
  out.push_back({"program_present_present_icon_000.srd", {{"present_000", PresentPicture(Color{0.70f, 0.50f, 0.25f, 1})}}});
  out.push_back({"program_present_present_icon_001.srd", {{"present_001", PresentPicture(Color{0.55f, 0.60f, 0.70f, 1})}}});
  return out;
}
