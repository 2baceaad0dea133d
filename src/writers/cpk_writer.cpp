#include "writers/cpk_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "formats/cpk_archive.h"
#include "writers/utf_writer.h"

#if __has_include("writers/crilayla_compressor.h")
#include "writers/crilayla_compressor.h"
#include "kernel/byte_order.h"
#define Q7_HAVE_CRILAYLA_COMPRESSOR 1
#endif

namespace {

struct Prepared {
  const CpkWriterEntry* source;
  std::string dir;
  std::string file;
  std::vector<uint8_t> stored;  // compressed image, or empty when the data is stored as is
  bool compressed = false;
  uint64_t position = 0;  // from the archive's start
  uint32_t toc_row = 0;
  uint32_t crc = 0;

  const std::vector<uint8_t>& Bytes() const { return compressed ? stored : source->data; }
  uint32_t StoredSize() const { return static_cast<uint32_t>(Bytes().size()); }
  uint32_t ExtractedSize() const { return static_cast<uint32_t>(source->data.size()); }
};

uint64_t RoundUp(uint64_t value, uint16_t align) {
  const uint64_t mask = static_cast<uint16_t>(align - 1);
  return (value + mask) & ~mask;
}

uint64_t RoundBlock(uint64_t value) { return (value + 2047) / 2048 * 2048; }

// A block: preamble + table, its table scrambled when asked.
std::vector<uint8_t> MakeBlock(const char magic[4], const std::vector<uint8_t>& table, bool scramble) {
  std::vector<uint8_t> block(kCpkBlockPreamble, 0);
  std::memcpy(block.data(), magic, 4);
  block[4] = scramble ? 0 : 0xFF;
  WriteLe64(block.data() + 8, table.size());
  block.insert(block.end(), table.begin(), table.end());
  if (scramble) CpkScramble(block.data() + kCpkBlockPreamble, table.size());
  return block;
}

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// The order the reader bisects with: dir + "/" + file, folded, signed bytes.
bool PathLess(const Prepared& a, const Prepared& b) {
  const std::string whole = a.dir.empty() ? a.file : a.dir + "/" + a.file;
  return CpkPathCompare(whole.c_str(), b.dir.c_str(), b.file.c_str()) < 0;
}

std::string Folded(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = CpkFoldChar(c);
  return out;
}

// Folded text order with signed bytes, as the reader compares GinfData keys.
bool TextLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t order = CpkCharCompare(a[i], b[i]);
    if (order != 0) return order < 0;
  }
  return a.size() < b.size();
}

struct GroupNode {
  std::string name;
  std::map<std::string, int32_t> children;  // folded name -> node
  std::vector<size_t> files;                // indexes into the TOC order
  int32_t row = 0;
};

bool BuildGtoc(const std::vector<Prepared*>& toc_order, uint16_t align, std::vector<uint8_t>* out, std::string* error) {
  std::vector<GroupNode> nodes(1);
  std::vector<std::string> attributes;
  std::map<std::string, uint16_t> attribute_index;
  for (size_t i = 0; i < toc_order.size(); ++i) {
    const CpkWriterEntry& entry = *toc_order[i]->source;
    if (!entry.attribute.empty() && attribute_index.count(entry.attribute) == 0) {
      attribute_index[entry.attribute] = static_cast<uint16_t>(attributes.size());
      attributes.push_back(entry.attribute);
    }
    if (entry.group.empty()) continue;
    int32_t node = 0;
    size_t start = entry.group[0] == '/' ? 1 : 0;
    while (start <= entry.group.size()) {
      size_t end = entry.group.find('/', start);
      if (end == std::string::npos) end = entry.group.size();
      const std::string name = entry.group.substr(start, end - start);
      if (name.empty()) return Fail(error, "group \"" + entry.group + "\" has an empty component");
      auto found = nodes[node].children.find(Folded(name));
      if (found == nodes[node].children.end()) {
        nodes.push_back({name, {}, {}, 0});
        found = nodes[node].children.emplace(Folded(name), static_cast<int32_t>(nodes.size() - 1)).first;
      }
      node = found->second;
      start = end + 1;
    }
    nodes[node].files.push_back(i);
  }
  if (nodes[0].children.empty()) return Fail(error, "a group table needs entries with groups");
  for (const GroupNode& node : nodes) {
    if (!node.files.empty() && !node.children.empty()) {
      return Fail(error, "group \"" + node.name + "\" holds both files and groups");
    }
  }
  // Rows in depth-first order, siblings by folded name.
  std::vector<int32_t> order;
  std::vector<std::string> paths(nodes.size());
  auto visit = [&](auto&& self, int32_t node) -> void {
    nodes[node].row = static_cast<int32_t>(order.size());
    order.push_back(node);
    for (const auto& [key, child] : nodes[node].children) {
      paths[child] = node == 0 ? nodes[child].name : paths[node] + "/" + nodes[child].name;
      self(self, child);
    }
  };
  visit(visit, 0);

  UtfWriter fdata("CpkGtocFlink");
  const int32_t f_attr = fdata.AddColumn("Aindex", kUtfUint16);
  const int32_t f_next = fdata.AddColumn("Next", kUtfUint32);
  const int32_t f_row = fdata.AddColumn("TocIndex", kUtfUint32);
  const int32_t f_spare = fdata.AddColumn("Reserved", kUtfUint32);
  std::vector<int32_t> first_fdata(nodes.size(), -1);
  struct Summary {
    uint64_t size = 0;
    uint32_t files = 0;
  };
  std::map<std::string, Summary> summaries;
  for (int32_t node : order) {
    const GroupNode& group = nodes[node];
    for (size_t k = 0; k < group.files.size(); ++k) {
      const Prepared& entry = *toc_order[group.files[k]];
      const uint32_t row = fdata.AddRow();
      if (k == 0) first_fdata[node] = static_cast<int32_t>(row);
      const std::string& attribute = entry.source->attribute;
      fdata.SetUint(row, f_attr, attribute.empty() ? 0xFFFF : attribute_index[attribute]);
      fdata.SetUint(row, f_next, k + 1 < group.files.size() ? row + 1 : 0xFFFFFFFFu);
      fdata.SetUint(row, f_row, entry.toc_row);
      fdata.SetUint(row, f_spare, 0);
      Summary& all = summaries[paths[node]];
      all.size += entry.StoredSize();
      all.files += 1;
      if (!attribute.empty()) {
        Summary& one = summaries[paths[node] + ":" + attribute];
        one.size += entry.StoredSize();
        one.files += 1;
      }
    }
  }

  UtfWriter gdata("CpkGtocGlink");
  const int32_t g_name = gdata.AddColumn("Gname", kUtfString);
  const int32_t g_next = gdata.AddColumn("Next", kUtfSint32);
  const int32_t g_child = gdata.AddColumn("Child", kUtfSint32);
  for (int32_t node : order) {
    const GroupNode& group = nodes[node];
    const uint32_t row = gdata.AddRow();
    gdata.SetText(row, g_name, group.name);
    gdata.SetSint(row, g_next, 0);
    if (!group.children.empty()) {
      gdata.SetSint(row, g_child, -nodes[group.children.begin()->second].row);
    } else {
      gdata.SetSint(row, g_child, first_fdata[node]);
    }
  }
  for (const GroupNode& group : nodes) {
    int32_t previous = -1;
    for (const auto& [key, child] : group.children) {
      if (previous >= 0) gdata.SetSint(static_cast<uint32_t>(nodes[previous].row), g_next, nodes[child].row);
      previous = child;
    }
  }

  UtfWriter attr("CpkGtocAttr");
  const int32_t a_name = attr.AddColumn("Aname", kUtfString);
  const int32_t a_align = attr.AddColumn("Align", kUtfUint16);
  for (const std::string& name : attributes) {
    const uint32_t row = attr.AddRow();
    attr.SetText(row, a_name, name);
    attr.SetUint(row, a_align, align);
  }

  std::vector<std::string> keys;
  for (const auto& [key, summary] : summaries) keys.push_back(key);
  std::sort(keys.begin(), keys.end(), TextLess);
  UtfWriter ginf("CpkGtocInfo");
  const int32_t i_key = ginf.AddColumn("Gname", kUtfString);
  const int32_t i_size = ginf.AddColumn("Size", kUtfUint32);
  const int32_t i_files = ginf.AddColumn("Files", kUtfUint32);
  for (const std::string& key : keys) {
    const uint32_t row = ginf.AddRow();
    ginf.SetText(row, i_key, key);
    ginf.SetUint(row, i_size, static_cast<uint32_t>(summaries[key].size));
    ginf.SetUint(row, i_files, summaries[key].files);
  }

  std::vector<uint8_t> bytes[4];
  if (!gdata.Build(&bytes[0], error) || !fdata.Build(&bytes[1], error) || !attr.Build(&bytes[2], error) ||
      !ginf.Build(&bytes[3], error)) {
    return false;
  }
  UtfWriter gtoc("CpkGtocInfo");
  const char* names[4] = {"Gdata", "Fdata", "AttrData", "GinfData"};
  int32_t columns[4];
  for (int i = 0; i < 4; ++i) columns[i] = gtoc.AddColumn(names[i], kUtfVLData);
  const int32_t glink = gtoc.AddColumn("Glink", kUtfUint32);
  const int32_t flink = gtoc.AddColumn("Flink", kUtfUint32);
  const int32_t attrs = gtoc.AddColumn("Attr", kUtfUint32);
  const uint32_t row = gtoc.AddRow();
  for (int i = 0; i < 4; ++i) gtoc.SetData(row, columns[i], bytes[i]);
  gtoc.SetUint(row, glink, gdata.GetRowCount());
  gtoc.SetUint(row, flink, fdata.GetRowCount());
  gtoc.SetUint(row, attrs, attr.GetRowCount());
  return gtoc.Build(out, error);
}

}  // namespace

bool CpkWrite(const std::vector<CpkWriterEntry>& entries, const CpkWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error) {
  const uint16_t align = options.align;
  if (align != 0 && (align & (align - 1)) != 0) return Fail(error, "alignment must be a power of two");
  CpkIdTable id_table = options.id_table;
  if (id_table == CpkIdTable::kAuto) {
    id_table = CpkIdTable::kNone;
    for (const CpkWriterEntry& entry : entries) {
      if (entry.id >= 0) id_table = CpkIdTable::kDataLH;
    }
  }
  if (!options.toc && id_table != CpkIdTable::kDataLH) {
    return Fail(error, "an archive without a TOC needs the DataL/DataH ID table");
  }
  if (options.gtoc && !options.toc) return Fail(error, "a group table needs a TOC");

  // Entries: names, IDs, stored bytes.
  std::vector<Prepared> prepared(entries.size());
  std::set<int64_t> ids;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CpkWriterEntry& entry = entries[i];
    Prepared& p = prepared[i];
    p.source = &entry;
    std::string path = entry.path;
    while (!path.empty() && (path[0] == '/' || path[0] == '\\')) path.erase(0, 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    p.dir = slash == std::string::npos ? "" : path.substr(0, slash);
    p.file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (options.toc && p.file.empty()) return Fail(error, "entry " + std::to_string(i) + " has no file name");
    if (entry.data.size() > 0xFFFFFFFFull) return Fail(error, "entry \"" + path + "\" is larger than 4 GB");
    if (id_table == CpkIdTable::kIdMap || id_table == CpkIdTable::kDataLH) {
      if (entry.id < 0) return Fail(error, "entry \"" + path + "\" has no ID");
      if (id_table == CpkIdTable::kDataLH && entry.id > 0xFFFF) {
        return Fail(error, "entry \"" + path + "\" has an ID above 65535");
      }
      if (entry.id > 0xFFFFFFFFll) return Fail(error, "entry \"" + path + "\" has an ID above 32 bits");
      if (!ids.insert(entry.id).second) return Fail(error, "ID " + std::to_string(entry.id) + " is used twice");
    }
#ifdef Q7_HAVE_CRILAYLA_COMPRESSOR
    if (options.compress && !entry.data.empty()) {
      std::vector<uint8_t> image;
      if (CrilaylaCompress(entry.data.data(), entry.data.size(), &image) && image.size() < entry.data.size()) {
        p.stored = std::move(image);
        p.compressed = true;
      }
    }
#endif
    p.crc = options.entry_crcs ? CpkEntryCrc32(p.Bytes().data(), p.StoredSize()) : 0;
  }

  // TOC order.
  std::vector<Prepared*> toc_order;
  for (Prepared& p : prepared) toc_order.push_back(&p);
  if (options.toc && options.sorted) {
    std::stable_sort(toc_order.begin(), toc_order.end(),
                     [](const Prepared* a, const Prepared* b) { return PathLess(*a, *b); });
    for (size_t i = 1; i < toc_order.size(); ++i) {
      if (!PathLess(*toc_order[i - 1], *toc_order[i])) {
        return Fail(error, "path \"" + toc_order[i]->source->path + "\" is in the archive twice");
      }
    }
  }
  for (size_t i = 0; i < toc_order.size(); ++i) toc_order[i]->toc_row = static_cast<uint32_t>(i);

  // Content order: ascending ID where IDs address the content, else TOC order.
  std::vector<Prepared*> content_order = toc_order;
  if (id_table != CpkIdTable::kNone) {
    std::sort(content_order.begin(), content_order.end(),
              [](const Prepared* a, const Prepared* b) { return a->source->id < b->source->id; });
  }

  // Tables are built twice: their sizes do not depend on the positions they hold,
  // so the first pass fixes the layout and the second writes the real values.
  std::vector<uint8_t> toc_table;
  std::vector<uint8_t> itoc_table;
  std::vector<uint8_t> gtoc_table;
  std::vector<uint8_t> etoc_table;
  auto build_toc = [&]() -> bool {
    if (!options.toc) return true;
    UtfWriter toc("CpkTocInfo");
    const int32_t c_dir = toc.AddColumn("DirName", kUtfString);
    const int32_t c_file = toc.AddColumn("FileName", kUtfString);
    const int32_t c_size = toc.AddColumn("FileSize", kUtfUint32);
    const int32_t c_extract = toc.AddColumn("ExtractSize", kUtfUint32);
    const int32_t c_offset = toc.AddColumn("FileOffset", kUtfUint64);
    const int32_t c_id = toc.AddColumn("ID", kUtfUint32);
    const int32_t c_user = toc.AddColumn("UserString", kUtfString);
    const int32_t c_crc = options.entry_crcs ? toc.AddColumn("CRC", kUtfUint32) : -1;
    for (const Prepared* p : toc_order) {
      const uint32_t row = toc.AddRow();
      toc.Set(row, c_dir, p->dir.empty() ? UtfCell::NullText() : UtfCell::Text(p->dir));
      toc.SetText(row, c_file, p->file);
      toc.SetUint(row, c_size, p->StoredSize());
      toc.SetUint(row, c_extract, p->ExtractedSize());
      toc.SetUint(row, c_offset, p->position >= kCpkTocDataBase ? p->position - kCpkTocDataBase : 0);
      toc.SetUint(row, c_id, id_table == CpkIdTable::kNone ? row : static_cast<uint32_t>(p->source->id));
      toc.Set(row, c_user,
              p->source->user_string.empty() ? UtfCell::NullText() : UtfCell::Text(p->source->user_string));
      if (c_crc >= 0) toc.SetUint(row, c_crc, p->crc);
    }
    return toc.Build(&toc_table, error);
  };
  auto build_itoc = [&]() -> bool {
    if (id_table == CpkIdTable::kNone) return true;
    if (id_table == CpkIdTable::kIdMap) {
      UtfWriter map("CpkExtendId");
      const int32_t c_id = map.AddColumn("ID", kUtfUint32);
      const int32_t c_row = map.AddColumn("TocIndex", kUtfUint32);
      for (const Prepared* p : content_order) {
        const uint32_t row = map.AddRow();
        map.SetUint(row, c_id, static_cast<uint64_t>(p->source->id));
        map.SetUint(row, c_row, p->toc_row);
      }
      return map.Build(&itoc_table, error);
    }
    UtfWriter lists[2] = {UtfWriter("CpkItocL"), UtfWriter("CpkItocH")};
    for (int wide = 0; wide < 2; ++wide) {
      UtfWriter& list = lists[wide];
      const UtfType size_type = wide ? kUtfUint32 : kUtfUint16;
      list.AddColumn("ID", kUtfUint16);
      list.AddColumn("FileSize", size_type);
      list.AddColumn("ExtractSize", size_type);
      if (options.entry_crcs) list.AddColumn("CRC", kUtfUint32);
    }
    for (const Prepared* p : content_order) {
      const bool wide = p->StoredSize() > 0xFFFF || p->ExtractedSize() > 0xFFFF;
      UtfWriter& list = lists[wide ? 1 : 0];
      const uint32_t row = list.AddRow();
      list.SetUint(row, 0, static_cast<uint64_t>(p->source->id));
      list.SetUint(row, 1, p->StoredSize());
      list.SetUint(row, 2, p->ExtractedSize());
      if (options.entry_crcs) list.SetUint(row, 3, p->crc);
    }
    std::vector<uint8_t> l_bytes;
    std::vector<uint8_t> h_bytes;
    if (!lists[0].Build(&l_bytes, error) || !lists[1].Build(&h_bytes, error)) return false;
    UtfWriter itoc("CpkItocInfo");
    const int32_t c_files_l = itoc.AddColumn("FilesL", kUtfUint32);
    const int32_t c_files_h = itoc.AddColumn("FilesH", kUtfUint32);
    const int32_t c_l = itoc.AddColumn("DataL", kUtfVLData);
    const int32_t c_h = itoc.AddColumn("DataH", kUtfVLData);
    const uint32_t row = itoc.AddRow();
    itoc.SetUint(row, c_files_l, lists[0].GetRowCount());
    itoc.SetUint(row, c_files_h, lists[1].GetRowCount());
    itoc.SetData(row, c_l, l_bytes);
    itoc.SetData(row, c_h, h_bytes);
    return itoc.Build(&itoc_table, error);
  };
  auto build_etoc = [&]() -> bool {
    if (!options.etoc) return true;
    UtfWriter etoc("CpkEtocInfo");
    const int32_t c_time = etoc.AddColumn("UpdateDateTime", kUtfUint64);
    const int32_t c_dir = etoc.AddColumn("LocalDir", kUtfString);
    for (const Prepared* p : toc_order) {
      const uint32_t row = etoc.AddRow();
      etoc.SetUint(row, c_time, options.update_date_time);
      etoc.SetText(row, c_dir, p->dir);
    }
    const uint32_t row = etoc.AddRow();
    etoc.SetUint(row, c_time, options.update_date_time);
    etoc.SetText(row, c_dir, options.local_dir);
    return etoc.Build(&etoc_table, error);
  };
  if (!build_toc() || !build_itoc() || !build_etoc()) return false;
  if (options.gtoc && !BuildGtoc(toc_order, align, &gtoc_table, error)) return false;

  // Layout.
  const uint64_t toc_size = options.toc ? kCpkBlockPreamble + toc_table.size() : 0;
  const uint64_t itoc_size = itoc_table.empty() ? 0 : kCpkBlockPreamble + itoc_table.size();
  const uint64_t gtoc_size = gtoc_table.empty() ? 0 : kCpkBlockPreamble + gtoc_table.size();
  const uint64_t etoc_size = etoc_table.empty() ? 0 : kCpkBlockPreamble + etoc_table.size();
  uint64_t cursor = kCpkHeaderBlockSize;
  const uint64_t toc_offset = toc_size ? cursor : 0;
  cursor = RoundBlock(cursor + toc_size);
  const uint64_t itoc_offset = itoc_size ? cursor : 0;
  cursor = RoundBlock(cursor + itoc_size);
  const uint64_t gtoc_offset = gtoc_size ? cursor : 0;
  cursor = RoundBlock(cursor + gtoc_size);
  const uint64_t content_offset = RoundUp(cursor, align);
  if (content_offset > 0xFFFFFFFFull) return Fail(error, "the tables are too large");
  cursor = content_offset;
  for (Prepared* p : content_order) {
    p->position = cursor;
    cursor += RoundUp(p->StoredSize(), align);
  }
  const uint64_t content_end = cursor;
  const uint64_t etoc_offset = etoc_size ? RoundBlock(content_end) : 0;
  const uint64_t total = etoc_size ? etoc_offset + etoc_size : content_end;

  if (!build_toc()) return false;  // now with the positions

  // Header table.
  UtfWriter header("CpkHeader");
  auto column = [&header](const char* name, UtfType type, const UtfCell& value) {
    const int32_t c = header.AddColumn(name, type);
    if (header.GetRowCount() == 0) header.AddRow();
    header.Set(0, c, value);
  };
  const uint32_t toc_crc = toc_size ? CpkCrc32(CpkBlockCrcSeed(kCpkBlockToc), toc_table.data(), toc_table.size()) : 0;
  const uint32_t itoc_crc =
      itoc_size ? CpkCrc32(CpkBlockCrcSeed(kCpkBlockItoc), itoc_table.data(), itoc_table.size()) : 0;
  const uint32_t gtoc_crc =
      gtoc_size ? CpkCrc32(CpkBlockCrcSeed(kCpkBlockGtoc), gtoc_table.data(), gtoc_table.size()) : 0;
  const bool crc_columns = options.block_crcs && !options.crc_table;
  int32_t mode;
  if (toc_size != 0) {
    mode = itoc_size ? (gtoc_size ? 4 : 2) : (gtoc_size ? 3 : 1);
  } else {
    mode = itoc_size ? 0 : -1;
  }
  column("UpdateDateTime", kUtfUint64, UtfCell::Uint(options.update_date_time));
  column("ContentOffset", kUtfUint64, UtfCell::Uint(content_offset));
  column("ContentSize", kUtfUint64, UtfCell::Uint(content_end - content_offset));
  column("TocOffset", kUtfUint64, UtfCell::Uint(toc_offset));
  column("TocSize", kUtfUint64, UtfCell::Uint(toc_size));
  column("TocCrc", kUtfUint32, UtfCell::Uint(crc_columns ? toc_crc : 0));
  column("EtocOffset", kUtfUint64, UtfCell::Uint(etoc_offset));
  column("EtocSize", kUtfUint64, UtfCell::Uint(etoc_size));
  column("ItocOffset", kUtfUint64, UtfCell::Uint(itoc_offset));
  column("ItocSize", kUtfUint64, UtfCell::Uint(itoc_size));
  column("ItocCrc", kUtfUint32, UtfCell::Uint(crc_columns ? itoc_crc : 0));
  column("GtocOffset", kUtfUint64, UtfCell::Uint(gtoc_offset));
  column("GtocSize", kUtfUint64, UtfCell::Uint(gtoc_size));
  column("GtocCrc", kUtfUint32, UtfCell::Uint(crc_columns ? gtoc_crc : 0));
  column("Files", kUtfUint32, UtfCell::Uint(entries.size()));
  column("Version", kUtfUint16, UtfCell::Uint(7));
  column("Revision", kUtfUint16, UtfCell::Uint(0));
  column("Align", kUtfUint16, UtfCell::Uint(align));
  column("Sorted", kUtfUint16, UtfCell::Uint(options.toc && options.sorted ? 1 : 0));
  column("EID", kUtfUint16, UtfCell::Uint(id_table == CpkIdTable::kIdMap ? 1 : 0));
  if (options.write_mode) column("CpkMode", kUtfUint32, UtfCell::Uint(static_cast<uint32_t>(mode)));
  column("Tvers", kUtfString, UtfCell::Text("q7tool"));
  column("Comment", kUtfString, UtfCell::NullText());
  column("Codec", kUtfUint32, UtfCell::Uint(options.codec));
  column("DpkItoc", kUtfUint32, UtfCell::Uint(0));
  column("EnableFileCrc", kUtfUint16, UtfCell::Uint(options.entry_crcs ? 1 : 0));
  column("CrcMode", kUtfUint32, UtfCell::Uint(0));
  if (options.block_crcs && options.crc_table) {
    UtfWriter crcs("CpkCrcTable");
    const int32_t c = crcs.AddColumn("CRC", kUtfUint32);
    for (uint32_t value : {toc_crc, itoc_crc, gtoc_crc}) crcs.SetUint(crcs.AddRow(), c, value);
    std::vector<uint8_t> crc_bytes;
    if (!crcs.Build(&crc_bytes, error)) return false;
    column("CrcTable", kUtfVLData, UtfCell::Data(std::move(crc_bytes)));
  }
  std::vector<uint8_t> header_table;
  if (!header.Build(&header_table, error)) return false;
  if (16 + header_table.size() > kCpkHeaderBlockSize) return Fail(error, "the header table does not fit its block");

  // Bytes.
  out->assign(total, 0);
  uint8_t* bytes = out->data();
  std::memcpy(bytes, "CPK ", 4);
  bytes[4] = options.scramble ? 0 : 0xFF;
  WriteLe64(bytes + 8, header_table.size());
  std::memcpy(bytes + 16, header_table.data(), header_table.size());
  if (options.scramble) CpkScramble(bytes + 16, header_table.size());
  auto place = [&](uint64_t offset, const char* magic, const std::vector<uint8_t>& table) {
    if (table.empty()) return;
    const std::vector<uint8_t> block = MakeBlock(magic, table, options.scramble);
    std::memcpy(bytes + offset, block.data(), block.size());
  };
  if (options.toc) place(toc_offset, "TOC ", toc_table);
  place(itoc_offset, "ITOC", itoc_table);
  place(gtoc_offset, "GTOC", gtoc_table);
  place(etoc_offset, "ETOC", etoc_table);
  for (const Prepared* p : content_order) {
    if (p->StoredSize() != 0) std::memcpy(bytes + p->position, p->Bytes().data(), p->StoredSize());
  }
  return true;
}
