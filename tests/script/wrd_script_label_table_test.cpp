#include "script_vm/wrd_script_label_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "wrd_test_fixture.h"
#include "writers/dat_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::WrdManagerTest;

Bytes BuildTable(const std::string& rows) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText("ラベル:LABEL\t種類:ASCII\tNo:u16\n" + rows, &image, &error)) << error;
  return image;
}

class WrdLabelTableTest : public WrdManagerTest {
 protected:
  void SetUp() override {
    WrdManagerTest::SetUp();
    // "shared" stands in the background and the character table.
    bg_ = BuildTable("bg_hall\tBG\t3\nshared\tBG\t5\nbg_roof\tBG\t5\n");
    chara_ = BuildTable("chara_kai\tCHR\t1\nshared\tCHR\t9\n");
    wak_ = BuildTable("wkMode\tWAK\t2\n");
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelBg, bg_.data(), bg_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelChara, chara_.data(), chara_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelWork, wak_.data(), wak_.size()));
  }
  Bytes bg_, chara_, wak_;
};

TEST_F(WrdLabelTableTest, LookupName) {
  struct Case {
    int32_t kind;
    const char* name;
    bool found;
    uint16_t number;
    const char* kind_text;
  };
  const Case kCases[] = {
      {kWrdLabelBg, "bg_hall", true, 3, "BG"},
      {kWrdLabelBg, "shared", true, 5, "BG"},
      {kWrdLabelChara, "shared", true, 9, "CHR"},
      {kWrdLabelWork, "wkMode", true, 2, "WAK"},
      {kWrdLabelBg, "chara_kai", false, 0, ""},  // in another table
      {kWrdLabelBg, "bg_hal", false, 0, ""},
      {kWrdLabelBg, "", false, 0, ""},
      {kWrdLabelBg, nullptr, false, 0, ""},
      {kWrdLabelFlash, "bg_hall", false, 0, ""},  // an empty table
      {19, "bg_hall", false, 0, ""},
      {-1, "bg_hall", false, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " in " + std::to_string(c.kind));
    const std::optional<WrdLabel> label = manager_->LookupName(c.kind, c.name);
    ASSERT_EQ(label.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(label->table_kind, c.kind);
    EXPECT_EQ(label->number, c.number);
    EXPECT_STREQ(label->name, c.name);
    EXPECT_STREQ(label->kind, c.kind_text);
  }
}

TEST_F(WrdLabelTableTest, AnyTableTakesTheLowestKind) {
  const std::optional<WrdLabel> shared = manager_->LookupNameAnyTable("shared");
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(shared->table_kind, kWrdLabelBg);
  EXPECT_EQ(shared->number, 5);
  const std::optional<WrdLabel> mode = manager_->LookupNameAnyTable("wkMode");
  ASSERT_TRUE(mode.has_value());
  EXPECT_EQ(mode->table_kind, kWrdLabelWork);
  EXPECT_FALSE(manager_->LookupNameAnyTable("nowhere").has_value());
  EXPECT_FALSE(manager_->LookupNameAnyTable(nullptr).has_value());
}

TEST_F(WrdLabelTableTest, FindLabelRowTakesTheFirstInTableOrder) {
  const std::optional<WrdLabel> row = manager_->FindLabelRow(kWrdLabelBg, "BG", 5);
  ASSERT_TRUE(row.has_value());
  EXPECT_STREQ(row->name, "shared");
  EXPECT_EQ(row->row, 1);
  EXPECT_FALSE(manager_->FindLabelRow(kWrdLabelBg, "CHR", 5).has_value());
  EXPECT_FALSE(manager_->FindLabelRow(kWrdLabelBg, "BG", 4).has_value());
  EXPECT_FALSE(manager_->FindLabelRow(kWrdLabelBg, nullptr, 5).has_value());
  EXPECT_FALSE(manager_->FindLabelRow(25, "BG", 5).has_value());
}

TEST_F(WrdLabelTableTest, NotFoundIsLoggedOnRequest) {
  std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_FALSE(manager_->LookupNameOrLog(kWrdLabelChara, "chara_nobody").has_value());
  });
  EXPECT_NE(log.find("no \"chara_nobody\" in chara_label.dat"), std::string::npos) << log;
  log = q7test::CaptureLog(KtLogLevel::kWarning,
                           [&] { EXPECT_TRUE(manager_->LookupNameOrLog(kWrdLabelChara, "chara_kai").has_value()); });
  EXPECT_EQ(log, "");
}

TEST_F(WrdLabelTableTest, ARefusedOrUnboundTableFindsNothing) {
  const uint8_t garbage[8] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  q7test::CaptureLog(KtLogLevel::kError,
                     [&] { EXPECT_FALSE(manager_->BindLabelTable(kWrdLabelBg, garbage, sizeof(garbage))); });
  EXPECT_FALSE(manager_->LookupName(kWrdLabelBg, "bg_hall").has_value());
  // "shared" is now found in the character table.
  EXPECT_EQ(manager_->LookupNameAnyTable("shared")->table_kind, kWrdLabelChara);
  EXPECT_TRUE(manager_->BindLabelTable(kWrdLabelChara, nullptr, 0));
  EXPECT_FALSE(manager_->LookupNameAnyTable("shared").has_value());
  EXPECT_FALSE(manager_->BindLabelTable(19, bg_.data(), bg_.size()));
}

}  // namespace
