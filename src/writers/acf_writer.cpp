#include "writers/acf_writer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "writers/description_text.h"
#include "writers/utf_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

UtfCell F32(float value) { return UtfCell::Float32(value); }

// A table whose columns are all stored per row, unnamed (the readers go by position).

// Row order of `names` sorted byte-wise.
std::vector<size_t> SortedOrder(const std::vector<std::string>& names) {
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&names](size_t a, size_t b) { return names[a] < names[b]; });
  return order;
}

bool HasDuplicates(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

}  // namespace

std::array<uint8_t, 16> AcfDerivedHash(const AcfWriterDescription& d) {
  // Two FNV-1a runs over the names and numbers: stable, and different files differ.
  std::string text = d.name + "|" + std::to_string(d.version);
  for (const AcfWriterCategory& c : d.categories)
    text += "|c" + std::to_string(c.id) + c.name + std::to_string(c.group);
  for (const AcfWriterSelector& s : d.selectors) {
    text += "|s" + s.name;
    for (const std::string& label : s.labels) text += "," + label;
  }
  for (const AcfWriterGameVariable& g : d.game_variables) text += "|g" + std::to_string(g.id) + g.name;
  for (const AcfWriterVoiceLimitGroup& v : d.voice_limit_groups) text += "|v" + v.name;
  for (const std::string& a : d.global_aisacs) text += "|a" + a;
  for (const std::string& a : d.aisac_controls) text += "|k" + a;
  text += "|d" + d.dsp_setting.name;
  for (const AcfWriterBus& b : d.dsp_setting.buses) text += "," + b.name;
  std::array<uint8_t, 16> hash{};
  uint64_t seeds[2] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull};
  for (int half = 0; half < 2; ++half) {
    uint64_t h = seeds[half];
    for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
    for (int i = 0; i < 8; ++i) hash[half * 8 + i] = static_cast<uint8_t>(h >> (56 - 8 * i));
  }
  if (std::all_of(hash.begin(), hash.end(), [](uint8_t b) { return b == 0; })) hash[0] = 1;
  return hash;
}

bool AcfWrite(const AcfWriterDescription& d, std::vector<uint8_t>* out, std::string* error) {
  if (d.header_columns < 42) {
    *error = "an ACF header needs at least 42 columns";
    return false;
  }
  // --- categories ---
  Bytes categories;
  Bytes category_names;
  if (!d.categories.empty()) {
    std::vector<AcfWriterCategory> sorted = d.categories;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AcfWriterCategory& a, const AcfWriterCategory& b) { return a.id < b.id; });
    std::vector<std::string> names;
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i > 0 && sorted[i].id == sorted[i - 1].id) {
        *error = "duplicate category id " + std::to_string(sorted[i].id);
        return false;
      }
      names.push_back(sorted[i].name);
    }
    if (HasDuplicates(names)) {
      *error = "duplicate category name";
      return false;
    }
    UtfWriter table = UtfUnnamedTable(
        "categories", {kUtfUint32, kUtfUint16, kUtfUint16, kUtfVLData, kUtfUint8, kUtfVLData, kUtfUint16});
    for (const AcfWriterCategory& c : sorted) {
      const uint32_t row = table.AddRow();
      table.SetUint(row, 0, c.id);
      table.SetUint(row, 1, c.group);
      table.SetUint(row, 2, 0xFFFF);
      table.SetUint(row, 4, 4);
      table.SetUint(row, 6, 0xFFFF);
    }
    UtfWriter name_table = UtfUnnamedTable("category_names", {kUtfString, kUtfUint16});
    for (size_t index : SortedOrder(names)) {
      const uint32_t row = name_table.AddRow();
      name_table.SetText(row, 0, names[index]);
      name_table.SetUint(row, 1, index);
    }
    if (!UtfBuildTable(table, &categories, error) || !UtfBuildTable(name_table, &category_names, error)) return false;
  }

  // --- selectors and labels ---
  Bytes selectors;
  Bytes labels;
  if (!d.selectors.empty()) {
    std::vector<std::string> names;
    for (const AcfWriterSelector& s : d.selectors) names.push_back(s.name);
    if (HasDuplicates(names)) {
      *error = "duplicate selector name";
      return false;
    }
    UtfWriter table = UtfUnnamedTable("selectors", {kUtfString, kUtfUint16, kUtfUint16});
    UtfWriter label_table = UtfUnnamedTable("selector_labels", {kUtfString});
    for (size_t index : SortedOrder(names)) {
      const AcfWriterSelector& s = d.selectors[index];
      const uint32_t row = table.AddRow();
      table.SetText(row, 0, s.name);
      table.SetUint(row, 1, s.labels.size());
      table.SetUint(row, 2, label_table.GetRowCount());
      for (const std::string& label : s.labels) label_table.SetText(label_table.AddRow(), 0, label);
    }
    if (!UtfBuildTable(table, &selectors, error) || !UtfBuildTable(label_table, &labels, error)) return false;
  }

  // --- game variables ---
  Bytes variables;
  Bytes variable_names;
  if (!d.game_variables.empty()) {
    std::vector<AcfWriterGameVariable> sorted = d.game_variables;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AcfWriterGameVariable& a, const AcfWriterGameVariable& b) { return a.id < b.id; });
    std::vector<std::string> names;
    UtfWriter table = UtfUnnamedTable("game_variables", {kUtfUint16, kUtfFloat32});
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i > 0 && sorted[i].id == sorted[i - 1].id) {
        *error = "duplicate game variable id " + std::to_string(sorted[i].id);
        return false;
      }
      const uint32_t row = table.AddRow();
      table.SetUint(row, 0, sorted[i].id);
      table.Set(row, 1, F32(sorted[i].value));
      names.push_back(sorted[i].name);
    }
    if (HasDuplicates(names)) {
      *error = "duplicate game variable name";
      return false;
    }
    UtfWriter name_table = UtfUnnamedTable("game_variable_names", {kUtfString, kUtfUint16});
    for (size_t index : SortedOrder(names)) {
      const uint32_t row = name_table.AddRow();
      name_table.SetText(row, 0, names[index]);
      name_table.SetUint(row, 1, index);
    }
    if (!UtfBuildTable(table, &variables, error) || !UtfBuildTable(name_table, &variable_names, error)) return false;
  }

  // --- voice limit groups ---
  Bytes voice_groups;
  Bytes voice_work;
  if (!d.voice_limit_groups.empty()) {
    std::vector<std::string> names;
    for (const AcfWriterVoiceLimitGroup& g : d.voice_limit_groups) names.push_back(g.name);
    if (HasDuplicates(names)) {
      *error = "duplicate voice limit group name";
      return false;
    }
    UtfWriter table = UtfUnnamedTable("voice_limit_groups", {kUtfString, kUtfUint8});
    for (size_t index : SortedOrder(names)) {
      const uint32_t row = table.AddRow();
      table.SetText(row, 0, names[index]);
      table.SetUint(row, 1, d.voice_limit_groups[index].limit);
    }
    UtfWriter work = UtfUnnamedTable("voice_limit_work", {kUtfVLData});
    work.SetData(work.AddRow(), 0, Bytes(8 + 4 * (names.size() + 1), 0));
    if (!UtfBuildTable(table, &voice_groups, error) || !UtfBuildTable(work, &voice_work, error)) return false;
  }

  // --- AISAC control names and global AISACs ---
  Bytes controls;
  if (!d.aisac_controls.empty()) {
    UtfWriter table = UtfUnnamedTable("aisac_control_names", {kUtfString, kUtfUint16});
    for (size_t index : SortedOrder(d.aisac_controls)) {
      const uint32_t row = table.AddRow();
      table.SetText(row, 0, d.aisac_controls[index]);
      table.SetUint(row, 1, index);
    }
    if (!UtfBuildTable(table, &controls, error)) return false;
  }
  Bytes global_aisacs;
  Bytes global_aisac_names;
  if (!d.global_aisacs.empty()) {
    UtfWriter table = UtfUnnamedTable("global_aisacs", {kUtfUint8, kUtfUint8, kUtfUint16, kUtfFloat32, kUtfUint16,
                                                        kUtfVLData, kUtfUint8, kUtfFloat32});
    UtfWriter name_table = UtfUnnamedTable("global_aisac_names", {kUtfString, kUtfUint16});
    for (size_t i = 0; i < d.global_aisacs.size(); ++i) table.SetUint(table.AddRow(), 4, 0xFFFF);
    for (size_t index : SortedOrder(d.global_aisacs)) {
      const uint32_t row = name_table.AddRow();
      name_table.SetText(row, 0, d.global_aisacs[index]);
      name_table.SetUint(row, 1, index);
    }
    if (!UtfBuildTable(table, &global_aisacs, error) || !UtfBuildTable(name_table, &global_aisac_names, error))
      return false;
  }

  // --- DSP setting, buses, bus names, snapshots ---
  Bytes dsp_settings;
  Bytes dsp_buses;
  Bytes bus_names;
  Bytes snapshots;
  Bytes dsp_work;
  const std::vector<AcfWriterBus>& buses = d.dsp_setting.buses;
  if (!d.dsp_setting.name.empty()) {
    if (buses.size() > 64) {
      *error = "a DSP setting has at most 64 buses";
      return false;
    }
    std::vector<std::string> names;
    for (const AcfWriterBus& b : buses) names.push_back(b.name);
    if (HasDuplicates(names)) {
      *error = "duplicate bus name";
      return false;
    }
    const std::vector<size_t> order = SortedOrder(names);
    std::vector<size_t> name_row(names.size());
    UtfWriter name_table = UtfUnnamedTable("bus_names", {kUtfString});
    for (size_t r = 0; r < order.size(); ++r) {
      name_row[order[r]] = r;
      name_table.SetText(name_table.AddRow(), 0, names[order[r]]);
    }
    UtfWriter bus_table =
        UtfUnnamedTable("dsp_buses", {kUtfUint16, kUtfFloat32, kUtfFloat32, kUtfFloat32, kUtfFloat32, kUtfUint16,
                                      kUtfUint8, kUtfUint16, kUtfUint8, kUtfUint16, kUtfUint16});
    for (size_t i = 0; i < buses.size(); ++i) {
      const uint32_t row = bus_table.AddRow();
      bus_table.SetUint(row, 0, i);
      for (int v = 0; v < 4; ++v) bus_table.Set(row, 1 + v, F32(buses[i].values[v]));
      bus_table.SetUint(row, 9, 16 * i);
      bus_table.SetUint(row, 10, name_row[i]);
    }
    const size_t snapshot_count = d.dsp_setting.snapshots.size();
    UtfWriter setting_table = UtfUnnamedTable(
        "dsp_settings", {kUtfString, kUtfUint16, kUtfUint8, kUtfUint16, kUtfUint8, kUtfUint16, kUtfUint16, kUtfUint16});
    const uint32_t row = setting_table.AddRow();
    setting_table.SetText(row, 0, d.dsp_setting.name);
    setting_table.SetUint(row, 1, 0);
    setting_table.SetUint(row, 2, buses.size());
    // The reader takes a non-zero count as count - 1 rows from first + 1.
    setting_table.SetUint(row, 5, snapshot_count == 0 ? 0 : 0xFFFF);
    setting_table.SetUint(row, 6, snapshot_count == 0 ? 0 : snapshot_count + 1);
    if (snapshot_count > 0) {
      UtfWriter snapshot_table =
          UtfUnnamedTable("dsp_snapshots", {kUtfString, kUtfUint16, kUtfUint8, kUtfUint16, kUtfUint8});
      std::vector<std::string> sorted = d.dsp_setting.snapshots;
      std::sort(sorted.begin(), sorted.end());
      for (const std::string& name : sorted) {
        const uint32_t s = snapshot_table.AddRow();
        snapshot_table.SetText(s, 0, name);
        snapshot_table.SetUint(s, 2, buses.size());
      }
      if (!UtfBuildTable(snapshot_table, &snapshots, error)) return false;
    }
    if (!UtfBuildTable(name_table, &bus_names, error) || !UtfBuildTable(bus_table, &dsp_buses, error) ||
        !UtfBuildTable(setting_table, &dsp_settings, error)) {
      return false;
    }
  }
  const size_t work_size = std::max<size_t>(d.dsp_work_size, 16 * buses.size());
  if (work_size > 0) dsp_work.assign(work_size + 8, 0);  // the reader aligns the start to 8

  Bytes cue_limit_work;
  if (d.cue_limit_lists != 0 || d.cue_limit_nodes != 0) {
    cue_limit_work.assign(8 + 48 * size_t{d.cue_limit_lists} + 16 * size_t{d.cue_limit_nodes}, 0);
  }

  // --- header ---
  std::array<uint8_t, 16> hash = d.hash;
  if (std::all_of(hash.begin(), hash.end(), [](uint8_t b) { return b == 0; })) hash = AcfDerivedHash(d);
  UtfWriter header("settings_header");
  const UtfType types[42] = {kUtfUint32, kUtfUint8,  kUtfUint32, kUtfUint8,  kUtfUint8,  kUtfVLData, kUtfVLData,
                             kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData,
                             kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData,
                             kUtfVLData, kUtfVLData, kUtfUint16, kUtfUint16, kUtfVLData, kUtfString, kUtfVLData,
                             kUtfVLData, kUtfVLData, kUtfVLData, kUtfUint8,  kUtfUint8,  kUtfUint8,  kUtfVLData,
                             kUtfVLData, kUtfVLData, kUtfUint32, kUtfVLData, kUtfVLData, kUtfVLData, kUtfVLData};
  for (uint16_t c = 0; c < d.header_columns; ++c) header.AddColumn(nullptr, c < 42 ? types[c] : kUtfUint8);
  const uint32_t r = header.AddRow();
  header.SetUint(r, 2, d.version);
  header.SetUint(r, 4, d.target);
  header.SetData(r, 5, Bytes(hash.begin(), hash.end()));
  header.SetData(r, 6, voice_groups);
  header.SetData(r, 7, voice_work);
  header.SetData(r, 8, dsp_settings);
  header.SetData(r, 9, dsp_buses);
  header.SetData(r, 12, controls);
  header.SetData(r, 13, global_aisacs);
  header.SetData(r, 15, global_aisac_names);
  header.SetData(r, 17, categories);
  header.SetData(r, 18, category_names);
  header.SetData(r, 22, cue_limit_work);
  header.SetUint(r, 23, d.cue_limit_lists);
  header.SetUint(r, 24, d.cue_limit_nodes);
  header.SetText(r, 26, d.name);
  header.SetData(r, 27, variables);
  header.SetData(r, 28, variable_names);
  header.SetData(r, 29, dsp_work);
  header.SetData(r, 30, snapshots);
  header.SetUint(r, 31, d.categories_per_playback);
  header.SetUint(r, 32, 1);
  header.SetData(r, 34, selectors);
  header.SetData(r, 35, labels);
  header.SetUint(r, 37, 0xFFFFFFFF);
  header.SetData(r, 38, bus_names);
  for (const auto& [column, data] : d.raw_columns) {
    if (column >= d.header_columns || column >= 42 || types[column] != kUtfVLData) {
      *error = "raw column " + std::to_string(column) + " is not a data column";
      return false;
    }
    header.SetData(r, column, data);
  }
  return UtfBuildTable(header, out, error);
}

bool AcfParseDescription(const std::string& text, AcfWriterDescription* out, std::string* error) {
  *out = AcfWriterDescription{};
  DescriptionLines lines(text);
  std::vector<std::string> words;
  auto fail = [&](const std::string& reason) { return lines.Fail(error, reason); };
  while (lines.Next(&words)) {
    const std::string& verb = words[0];
    uint64_t value = 0;
    if (verb == "name") {
      if (words.size() != 2) return fail("name takes one name");
      out->name = words[1];
    } else if (verb == "version") {
      if (words.size() != 2 || !DescriptionNumber(words[1], 0xFFFFFFFF, &value)) return fail("version takes one number");
      out->version = static_cast<uint32_t>(value);
    } else if (verb == "category") {
      if (words.size() < 3 || words.size() > 4 || !DescriptionNumber(words[1], 0xFFFFFFFF, &value)) {
        return fail("category takes an ID and a name");
      }
      AcfWriterCategory category;
      category.id = static_cast<uint32_t>(value);
      category.name = words[2];
      if (words.size() == 4) {
        std::string key, number;
        if (!DescriptionKey(words[3], &key, &number) || key != "group" || !DescriptionNumber(number, 0xFFFF, &value)) {
          return fail("category takes group=N after its name");
        }
        category.group = static_cast<uint16_t>(value);
      }
      for (const AcfWriterCategory& other : out->categories) {
        if (other.id == category.id || other.name == category.name) return fail("category " + words[2] + " twice");
      }
      out->categories.push_back(category);
    } else if (verb == "selector") {
      if (words.size() < 3) return fail("selector takes a name and its labels");
      out->selectors.push_back({words[1], std::vector<std::string>(words.begin() + 2, words.end())});
    } else if (verb == "variable") {
      AcfWriterGameVariable variable;
      if (words.size() != 4 || !DescriptionNumber(words[1], 0xFFFF, &value) ||
          !DescriptionFloat(words[3], &variable.value)) {
        return fail("variable takes an ID, a name and a value");
      }
      variable.id = static_cast<uint16_t>(value);
      variable.name = words[2];
      out->game_variables.push_back(variable);
    } else if (verb == "voice_limit_group") {
      if (words.size() != 3 || !DescriptionNumber(words[2], 0xFF, &value)) {
        return fail("voice_limit_group takes a name and a limit up to 255");
      }
      out->voice_limit_groups.push_back({words[1], static_cast<uint8_t>(value)});
    } else if (verb == "global_aisac" || verb == "aisac_control") {
      if (words.size() != 2) return fail(verb + " takes one name");
      (verb == "global_aisac" ? out->global_aisacs : out->aisac_controls).push_back(words[1]);
    } else if (verb == "dsp_setting") {
      if (words.size() != 2) return fail("dsp_setting takes one name");
      if (!out->dsp_setting.name.empty()) return fail("one dsp_setting only");
      out->dsp_setting.name = words[1];
    } else if (verb == "bus" || verb == "snapshot") {
      if (out->dsp_setting.name.empty()) return fail(verb + " needs a dsp_setting line before it");
      if (verb == "snapshot") {
        if (words.size() != 2) return fail("snapshot takes one name");
        out->dsp_setting.snapshots.push_back(words[1]);
        continue;
      }
      AcfWriterBus bus;
      if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && !DescriptionFloat(words[2], &bus.values[0]))) {
        return fail("bus takes a name and a volume");
      }
      bus.name = words[1];
      out->dsp_setting.buses.push_back(bus);
    } else if (verb == "cue_limits") {
      uint64_t nodes = 0;
      if (words.size() != 3 || !DescriptionNumber(words[1], 0xFFFF, &value) ||
          !DescriptionNumber(words[2], 0xFFFF, &nodes)) {
        return fail("cue_limits takes a list count and a node count");
      }
      out->cue_limit_lists = static_cast<uint16_t>(value);
      out->cue_limit_nodes = static_cast<uint16_t>(nodes);
    } else {
      return fail("unknown statement " + verb);
    }
  }
  return true;
}
