// q7tool check's rules for the argument battle's parameter package: each of
// the eleven tables by its file name, and every chart a stage row names,
// held against the columns its class reads.
#include <memory>
#include <set>

#include "check_table_columns.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {

std::unique_ptr<TableClass> TableOfFile(const std::string& file) {
  if (file == TheoryBaseTable::kInfo.file_name) return std::make_unique<TheoryBaseTable>();
  if (file == TheoryWordTable::kInfo.file_name) return std::make_unique<TheoryWordTable>();
  if (file == TheoryStageTable::kInfo.file_name) return std::make_unique<TheoryStageTable>();
  if (file == TheoryMovePatternTable::kInfo.file_name) return std::make_unique<TheoryMovePatternTable>();
  if (file == TheoryMovePatternEp6Table::kInfo.file_name) return std::make_unique<TheoryMovePatternEp6Table>();
  if (file == TheoryPanelEp6Table::kInfo.file_name) return std::make_unique<TheoryPanelEp6Table>();
  if (file == TheoryChainCommonEp6Table::kInfo.file_name) return std::make_unique<TheoryChainCommonEp6Table>();
  if (file == TheoryChainEp6Table::kInfo.file_name) return std::make_unique<TheoryChainEp6Table>();
  if (file == TheoryEnemyEffectEp6Table::kInfo.file_name) return std::make_unique<TheoryEnemyEffectEp6Table>();
  if (file.rfind("theory_chain_anm_", 0) == 0) return std::make_unique<TheoryChainAnimationEp6Table>();
  return nullptr;
}

}  // namespace

bool CheckTheoryTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                             const CheckSiblingReader& sibling,
                             std::vector<std::pair<std::string, std::string>>* failures) {
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string dir = path.substr(0, path.size() - file.size());
  std::unique_ptr<TableClass> table = TableOfFile(file);
  if (table == nullptr) return false;
  if (!CheckHoldTable(table.get(), name, bytes, failures)) return true;
  if (auto* animation = dynamic_cast<TheoryChainAnimationEp6Table*>(table.get()); animation && !animation->HasEnd())
    failures->emplace_back(name, "TheoryChainAnimationEp6Table: no row of command 2 or 3 ends the list");
  auto* stages = dynamic_cast<TheoryStageTable*>(table.get());
  if (stages == nullptr) return true;
  // Every chart a stage names, once each.
  std::set<std::string> charts;
  for (DataTableRow row = DataTableRow::First(stages); row.IsValid(); row.Next()) {
    for (int32_t level = 0; level < TheoryStageTable::kLevels; ++level) {
      for (int32_t v = 0; v < TheoryStageTable::kChartVariants; ++v) {
        if (const char* chart = TheoryStageTable::GetChartName(row, level, v)) charts.insert(std::string(chart) + ".dat");
      }
    }
  }
  for (const std::string& chart : charts) {
    TheoryMusicTable music;
    CheckHoldNamedTable(&music, name, dir, chart, sibling, failures);
  }
  return true;
}
