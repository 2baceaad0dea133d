#pragma once
// "PadMotor.dat": the vibration patterns by name, with the large (left) and
// small (right) motors' power, seconds on, seconds off and repetitions.
#include <cstdint>

#include "tables/table_class.h"

// One pattern's values, in the order the motor slots take them.
struct PadMotorPattern {
  float wait = 0.0f;  // seconds before the pattern
  float l_power = 0.0f;
  float l_seconds = 0.0f;
  float l_interval = 0.0f;
  uint16_t l_loop = 0;
  float s_power = 0.0f;
  float s_seconds = 0.0f;
  float s_interval = 0.0f;
  uint16_t s_loop = 0;
};

class PadMotorDataTable : public TableClass {
 public:
  static const TableClassInfo kInfo;
  static constexpr const char* kFileName = "PadMotor.dat";

  PadMotorDataTable() : TableClass(kInfo) {}

  // The first row whose ID is `name` (exact, case-sensitive); false, with
  // `out` untouched, when no row carries it.
  bool Find(const char* name, PadMotorPattern* out) const;
};
