#pragma once
// Courtroom table images for the trial tests, written by our table writer
// from their text form: camera rows given as values, the position and
// rotation tables as whole rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "trial/saiban_data_tables.h"
#include "writers/dat_writer.h"

namespace q7test {

// One camera row; the start and end poses are ROT, ROT_Z, HEIGHT, LEN, FOVY, UP, POS.
struct CameraRow {
  int32_t id;
  float speed = 1.0f, frame = 10.0f;
  float st[7] = {};
  float ed[7] = {};
  int32_t loop = 0, type = 0, dof = 0;
};

inline std::vector<uint8_t> BuildTable(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

// The camera table with every listed column, less `dropped` (a column name).
inline std::vector<uint8_t> CameraTable(const std::vector<CameraRow>& rows, const std::string& dropped = "") {
  static const char* const kPose[7] = {"ROT", "ROT_Z", "HEIGHT", "LEN", "FOVY", "UP", "POS"};
  std::vector<std::string> header = {"ID:s16", "Speed:f32", "Frame:f32"};
  for (const char* side : {"ST_", "ED_"}) {
    for (const char* value : kPose) header.push_back(std::string(side) + value + ":f32");
  }
  for (const char* tail : {"Loop:s16", "Type:s16", "DOF:s16", "カメラパターン:LABEL"}) header.push_back(tail);
  std::string text;
  std::vector<bool> kept;
  for (const std::string& h : header) {
    kept.push_back(h.substr(0, h.find(':')) != dropped);
    if (kept.back()) text += (text.empty() ? "" : "\t") + h;
  }
  text += "\n";
  for (const CameraRow& r : rows) {
    std::vector<std::string> cells = {std::to_string(r.id), std::to_string(r.speed), std::to_string(r.frame)};
    for (float v : r.st) cells.push_back(std::to_string(v));
    for (float v : r.ed) cells.push_back(std::to_string(v));
    cells.push_back(std::to_string(r.loop));
    cells.push_back(std::to_string(r.type));
    cells.push_back(std::to_string(r.dof));
    cells.push_back("pattern" + std::to_string(r.id));
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (kept[i]) line += (line.empty() ? "" : "\t") + cells[i];
    }
    text += line + "\n";
  }
  return BuildTable(text);
}

// A seating table: "ID" (s32), then one column of `type` per character id
// of `ids`; each row is a set id and its cells in that order.
inline std::vector<uint8_t> SeatTable(const std::string& type, const std::vector<int32_t>& ids,
                                      const std::vector<std::vector<std::string>>& rows,
                                      const std::string& tail = "") {
  std::string text = "ID:s32";
  for (int32_t id : ids) text += "\t" + std::to_string(id) + ":" + type;
  text += tail + "\n";
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (const std::string& cell : row) line += (line.empty() ? "" : "\t") + cell;
    text += line + "\n";
  }
  return BuildTable(text);
}

// Images that stay alive with the fixture.
struct CourtTables {
  std::vector<uint8_t> camera{}, position{}, rotation{};
  SaibanTableImages Images() const {
    auto image = [](const std::vector<uint8_t>& b) {
      return b.empty() ? SaibanTableImage{} : SaibanTableImage{b.data(), b.size()};
    };
    return {image(camera), image(position), image(rotation)};
  }
};

}  // namespace q7test
