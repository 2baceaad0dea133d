#pragma once
// The board game's tables: the data tables of "minigame/rsc/Success.ktc".
// The mode runner makes the manager and lets it load before the mode starts,
// and releases the tables and deletes the manager when the mode ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "files/package_manager.h"
#include "tables/data_table.h"

class RscSuccessTableManager {
 public:
  static constexpr const char* kPackage = "minigame/rsc/Success.ktc";
  static constexpr int32_t kPackageCategory = kMemoryMiniGame;  // 13

  // The one manager: Create makes it (later calls return it), GetInstance is
  // null before, Destroy releases the tables and deletes it.
  static RscSuccessTableManager* Create();
  static RscSuccessTableManager* GetInstance();
  static void Destroy();

  // Requests the package unless it is requested already (by anyone); the
  // tables are built by Update once it has loaded.
  void LoadTables();
  // Once a frame: builds the tables when the package has loaded.
  void Update();
  // The tables are built (every ".dat" file of the package that parses).
  bool IsReady() const { return ready_; }
  // The package cannot load (missing or broken): there are no tables.
  bool IsFailed() const;
  int32_t GetTableCount() const { return static_cast<int32_t>(tables_.size()); }
  // The table of that file of the package ("Board.dat"), null when none.
  const DataTable* FindTable(const char* file_name) const;
  // Empties the tables; releases the package when this manager requested it.
  void ReleaseTables();

 private:
  struct _Table {
    const char* name;  // the package's entry name
    std::unique_ptr<DataTable> table;
  };
  RscSuccessTableManager() = default;
  void _Build();

  std::vector<_Table> tables_;
  bool asked_ = false;      // LoadTables was called
  bool requested_ = false;  // this manager made the request
  bool ready_ = false;
};
