// The engine folders of the remote debug menu. Other subsystems find theirs by
// path ("KtLib/Hardware/Light" and so on), so the names are fixed.
#include "kernel/debug/debug_menu_trees.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "kernel/debug/debug_display.h"
#include "kernel/debug/debug_menu_item.h"
#include "kernel/debug/debug_meter.h"
#include "kernel/debug/debug_remote_menu.h"

namespace {

struct FolderEntry {
  const char* name;
  int32_t parent;  // index into the table; -1: under the root
  int32_t flags;
};

enum : int32_t { kLib = 0, kEnv = 1, kDebug = 2, kTool = 3, kKernel = 4, kHardware = 5, kSystem = 6 };

constexpr FolderEntry kFolders[kKtEngineRemoteFolderCount] = {
    {"KtLib", -1, 0},
    {"Env", kLib, 0},
    {"Debug", kLib, 0},
    {"Tool", kLib, 0},
    {"Kernel", kLib, 0},
    {"Hardware", kLib, 0},
    {"System", kLib, 0},
    {"Platform", kLib, 0},
    {"Sdk", kEnv, 0},
    {"Svn", kEnv, 0},
    {"Define", kEnv, 0},
    {"Cri", kEnv, 0},
    {"Screen", kEnv, 4},
    {"Dip SAP", kDebug, 4},
    {"Print", kDebug, 4},
    {"Meter", kDebug, 4},
    {"Model", kDebug, 4},
    {"Display", kDebug, 4},
    {"Console", kDebug, 4},
    {"Mouse", kDebug, 4},
    {"Camera", kDebug, 4},
    {"Texture2 Viewer", kTool, 0},
    {"Render Target Viewer", kTool, 0},
    {"Screenshot", kTool, 0},
    {"Light Probe", kTool, 0},
    {"Auto Controller", kTool, 0},
    {"Heap", kKernel, 0},
    {"Env", kHardware, 0},
    {"Job", kHardware, 0},
    {"File", kHardware, 0},
    {"Sound", kHardware, 0},
    {"Font", kHardware, 0},
    {"Light", kHardware, 0},
    {"Postprocess", kHardware, 0},
    {"Resource", kHardware, 0},
    {"Model", kHardware, 2},
    {"Render Target", kHardware, 0},
    {"Draw State", kHardware, 0},
    {"Texture State", kHardware, 0},
    {"Pad", kHardware, 0},
    {"Game Server", kSystem, 0},
    {"Task", kSystem, 0},
};

KtDebugRemoteMenuFolder* g_engine_folders[kKtEngineRemoteFolderCount] = {};
KtDebugMenuItem* g_local_items[kKtEngineLocalItemSlots] = {};
char g_local_labels[kKtEngineLocalItemSlots][48] = {};

struct EngineMeters {
  KtDebugMeterCpu* cpu = nullptr;
  KtDebugMeterVpu* vpu = nullptr;
  KtDebugMeterGpu* gpu = nullptr;
  KtDebugMeterBar* bars[3] = {};
};
EngineMeters g_meters;

// Fills the item table in creation order; every item is linked last under its parent.
class LocalMenuBuilder {
 public:
  LocalMenuBuilder(KtDebugMenuItem** table, void* server) : table_(table), server_(server) {}

  KtDebugMenuItem* Folder(KtDebugMenuItem* parent, const char* label) {
    return Add(new KtDebugMenuItem(parent, label, nullptr, nullptr, 0, 0, 0), label);
  }
  KtDebugMenuItem* Label(KtDebugMenuItem* parent, const char* label) { return Folder(parent, label); }
  KtDebugMenuItem* Check(KtDebugMenuItem* parent, const char* label, int32_t state = 0) {
    return Add(new KtDebugMenuItem(parent, label, nullptr, server_, 0, state, 0), label);
  }
  KtDebugMenuItem* CheckFor(KtDebugMenuItem* parent, const char* label, intptr_t user_datum) {
    return Add(new KtDebugMenuItem(parent, label, nullptr, reinterpret_cast<void*>(user_datum), 0, 0, 0), label);
  }
  KtDebugMenuItem* Action(KtDebugMenuItem* parent, const char* label) { return Check(parent, label); }
  KtDebugMenuItem* FloatSlider(KtDebugMenuItem* parent, const char* label, float minimum, float value, float maximum,
                               float step, int32_t places, void* user_data) {
    return Add(new KtDebugSlider(parent, label, minimum, value, maximum, step, places, nullptr, user_data, 0, 0),
               label);
  }
  KtDebugMenuItem* FloatSlider(KtDebugMenuItem* parent, const char* label, float minimum, float value, float maximum,
                               float step, int32_t places) {
    return FloatSlider(parent, label, minimum, value, maximum, step, places, server_);
  }
  KtDebugMenuItem* IntSlider(KtDebugMenuItem* parent, const char* label, int32_t minimum, int32_t value,
                             int32_t maximum, int32_t step, void* user_data) {
    return Add(new KtDebugSlider(parent, label, minimum, value, maximum, step, nullptr, user_data, 0, 0), label);
  }
  KtDebugMenuItem* IntSlider(KtDebugMenuItem* parent, const char* label, int32_t minimum, int32_t value,
                             int32_t maximum, int32_t step) {
    return IntSlider(parent, label, minimum, value, maximum, step, server_);
  }
  // Items drop their labels; the table keeps a copy for the tree listing.
  KtDebugMenuItem* Add(KtDebugMenuItem* item, const char* label) {
    if (count_ < kKtEngineLocalItemSlots) {
      std::snprintf(g_local_labels[count_], sizeof(g_local_labels[count_]), "%s", label != nullptr ? label : "");
      table_[count_++] = item;
    }
    return item;
  }
  void* server() const { return server_; }

 private:
  KtDebugMenuItem** table_;
  void* server_;
  int32_t count_ = 0;
};

void BuildEnvironment(LocalMenuBuilder& b, KtDebugMenuItem* environment) {
  KtDebugMenuItem* sdk = b.Folder(environment, "Sdk Info");
  KtDebugMenuItem* svn = b.Folder(environment, "Svn Info");
  KtDebugMenuItem* cri = b.Folder(environment, "Cri Info");
  KtDebugMenuItem* preference = b.Folder(environment, "Preference");
  KtDebugMenuItem* menu = b.Folder(environment, "Debug Menu");
  KtDebugMenuItem* screen = b.Folder(environment, "Screen");
  KtDebugMenuItem* draw_state = b.Folder(environment, "Draw State");
  KtDebugMenuItem* mouse = b.Folder(environment, "Debug Mouse");
  char version[16];
  std::snprintf(version, sizeof(version), "%d", 1800);
  b.Label(sdk, version);
  for (const char* text : {"4270", "not mixed", "not modified", "2017/08/18 19:25:09"}) b.Label(svn, text);
  for (const char* text : {"CRI Atom:2.11.00.02", "CRI AtomEx:2.11.04", "CRI File System:2.73.00"}) b.Label(cri, text);
  for (const char* text : {"Save", "Load", "Clear"}) b.Action(preference, text);
  b.Action(menu, "Draw Normal");
  b.Action(menu, "Draw Stack");
  b.FloatSlider(menu, "Scale", 1.0f, 1.0f, 2.0f, 0.5f, 1);
  // The margins' start values (0.045, 0.04) until the engine settings hold them.
  b.FloatSlider(screen, "Margin X", 0.0f, 0.045f, 0.15f, 0.001f, 3);
  b.FloatSlider(screen, "Margin Y", 0.0f, 0.04f, 0.15f, 0.001f, 3);
  b.FloatSlider(draw_state, "Line Width", 0.0f, 1.0f, 9.0f, 0.1f, 1);
  b.FloatSlider(mouse, "Hide Cursor Time", 0.0f, 3.0f, 10.0f, 0.1f, 1);
  b.IntSlider(mouse, "Show Cursor Length", 1, 10, 50, 1);
  b.FloatSlider(mouse, "Cursor Speed", 0.1f, 1.0f, 5.0f, 0.1f, 1);
}

void BuildDebug(LocalMenuBuilder& b, KtDebugMenuItem* debug) {
  KtDebugMenuItem* heap = b.Folder(debug, "Debug Heap");
  KtDebugMenuItem* dip = b.Folder(debug, "Debug Dip Switch & Param");
  KtDebugMenuItem* print = b.Folder(debug, "Debug Print");
  KtDebugMenuItem* meter = b.Folder(debug, "Debug Meter");
  KtDebugMenuItem* display = b.Folder(debug, "Debug Display");
  KtDebugMenuItem* window = b.Folder(debug, "Debug Window");

  KtDebugMenuItem* watch = b.Folder(heap, "Watch");
  KtDebugMenuItem* heaps[4];
  const char* heap_names[4] = {"Main", "Kernel", "Ioram", "Vram"};
  for (int32_t i = 0; i < 4; ++i) heaps[i] = b.Folder(heap, heap_names[i]);
  b.Check(watch, "Enable");
  b.Check(watch, "All At Once");
  for (KtDebugMenuItem* item : heaps) {
    b.Action(item, "Print To Console");
    b.Action(item, "Print To File");
  }

  KtDebugMenuItem* switches = b.Folder(dip, "Switch");
  KtDebugMenuItem* params_f = b.Folder(dip, "Param F");
  KtDebugMenuItem* params_i = b.Folder(dip, "Param I");
  char label[32];
  for (int32_t i = 0; i < 8; ++i) {
    std::snprintf(label, sizeof(label), "Switch  %d", i);
    b.CheckFor(switches, label, i);
  }
  for (int32_t i = 0; i < 8; ++i) {
    std::snprintf(label, sizeof(label), "Param F %d", i);
    b.FloatSlider(params_f, label, -1000.0f, 0.0f, 1000.0f, 0.1f, 2, reinterpret_cast<void*>(intptr_t{i}));
  }
  for (int32_t i = 0; i < 8; ++i) {
    std::snprintf(label, sizeof(label), "Param I %d", i);
    b.IntSlider(params_i, label, -1000, 0, 1000, 1, reinterpret_cast<void*>(intptr_t{i}));
  }

  b.Add(new KtDebugMenuItem(print, "Enable", nullptr, b.server(), 1, 1, 0), "Enable");

  KtDebugMenuItem* force = b.Folder(meter, "Force");
  b.Check(meter, "Enable", 1);
  b.Action(meter, "Reset Max");
  b.Add(new KtDebugColorSlider(meter, "Color", 0xFFFFFFFFu, 0, 1, nullptr, b.server(), 0, 0), "Color");
  b.Check(force, "Enable");
  b.FloatSlider(force, "Scale", 1.0f, 1.0f, 9.0f, 1.0f, 1);

  for (const char* text :
       {"Create Heap     Window", "Create Env      Window", "Create File     Window", "Create Sound    Window",
        "Create Job      Window", "Create Cpu Mtr  Window", "Create Vpu Mtr  Window", "Create Platform Window"}) {
    b.Action(display, text);
  }
  b.Action(window, "Print Create");
}

void BuildSystem(LocalMenuBuilder& b, KtDebugMenuItem* tool, KtDebugMenuItem* system) {
  b.Add(new KtDebugMenuDirectory(tool, "Texture2     Viewer", "", ".srd;.stx", nullptr, b.server(), 1),
        "Texture2     Viewer");
  b.Action(tool, "RenderTarget Viewer");
  KtDebugMenuItem* light = b.Folder(system, "Light");
  KtDebugMenuItem* font = b.Folder(system, "Font");
  KtDebugMenuItem* task = b.Folder(system, "Task");
  b.Action(system, "Request Exit");
  b.Check(light, "Draw Volume");
  b.Check(font, "Enable");
  b.Check(font, "Shader Shadow");
  b.Check(task, "Pause");
  b.Check(task, "Step");
}

void BuildExtend(LocalMenuBuilder& b, KtDebugMenuItem* extend) {
  KtDebugMenuItem* force = b.Folder(extend, "Force Texture State");
  b.Check(force, "Enable");
  KtDebugMenuItem* wrap = b.Folder(force, "Wrap Mode");
  KtDebugMenuItem* filter = b.Folder(force, "Filter");
  KtDebugMenuItem* mip = b.Folder(force, "Mip");
  KtDebugMenuItem* aniso = b.Folder(force, "Aniso");
  KtDebugMenuItem* palette = b.Folder(force, "Palette");
  KtDebugMenuItem* border = b.Folder(force, "BorderColor");
  b.Check(wrap, "Enable");
  for (const char* text : {"S", "T", "R"}) b.IntSlider(wrap, text, 0, 0, 3, 1);
  b.Check(filter, "Enable");
  for (const char* text : {"Min", "Mag", "Mip"}) b.IntSlider(filter, text, 0, 0, 1, 1);
  b.Check(mip, "Enable");
  b.FloatSlider(mip, "Bias", -16.0f, 0.0f, 16.0f, 0.1f, 2);
  b.IntSlider(mip, "Lod Min", 0, 0, 15, 1);
  b.IntSlider(mip, "Lod Max", 0, 15, 15, 1);
  b.Check(aniso, "Enable");
  b.IntSlider(aniso, "Level", 1, 1, 16, 1);
  b.Check(palette, "Enable");
  b.IntSlider(palette, "Index", 0, 0, 255, 1);
  b.Check(border, "Enable");
  b.IntSlider(border, "Border Color", 0, 0, 1, 1);
}

}  // namespace

KtDebugRemoteMenuFolder** KtGetEngineRemoteFolders() { return g_engine_folders; }

void KtCreateEngineRemoteFolders(KtDebugRemoteMenuFolder** table) {
  for (int32_t i = 0; i < kKtEngineRemoteFolderCount; ++i) table[i] = nullptr;
  for (int32_t i = 0; i < kKtEngineRemoteFolderCount; ++i) {
    const FolderEntry& entry = kFolders[i];
    if (entry.parent < 0) {
      table[i] = new KtDebugRemoteMenuFolder(entry.name, entry.flags);
    } else if (table[entry.parent] != nullptr) {
      // A folder whose parent could not be made is left out rather than put under the root.
      table[i] = new KtDebugRemoteMenuFolder(table[entry.parent], entry.name, entry.flags);
    }
  }
}

void KtDestroyEngineRemoteFolders(KtDebugRemoteMenuFolder** table) {
  for (int32_t i = kKtEngineRemoteFolderCount - 1; i >= 0; --i) {
    delete table[i];
    table[i] = nullptr;
  }
}

KtDebugMenuItem** KtGetEngineLocalItems() { return g_local_items; }

KtDebugMenuRoot* KtCreateEngineLocalMenu(KtDebugMenuItem** table, void* user_data) {
  auto* root = new KtDebugMenuRoot();
  KtDebugMenuItem* top = GetDebugMenuTopItem();
  KtDebugMenuItem::PrependChild(root, top);
  for (int32_t i = 0; i < kKtEngineLocalItemSlots; ++i) table[i] = nullptr;
  LocalMenuBuilder b(table, user_data);
  KtDebugMenuItem* environment = b.Folder(top, "Environment");
  KtDebugMenuItem* debug = b.Folder(top, "Debug");
  KtDebugMenuItem* tool = b.Folder(top, "Tool");
  KtDebugMenuItem* system = b.Folder(top, "System");
  KtDebugMenuItem* extend = b.Folder(top, "Extend");
  BuildEnvironment(b, environment);
  BuildDebug(b, debug);
  BuildSystem(b, tool, system);
  BuildExtend(b, extend);
  return root;
}

void KtDestroyEngineLocalMenu(KtDebugMenuItem** table, KtDebugMenuRoot* root) {
  for (int32_t i = kKtEngineLocalItemSlots - 1; i >= 0; --i) {
    delete table[i];
    table[i] = nullptr;
    if (table == g_local_items) g_local_labels[i][0] = '\0';
  }
  if (root == nullptr) return;
  root->RemoveChild(GetDebugMenuTopItem());
  delete root;
}

void KtCreateEngineDebugMeters(float display_width, float display_height) {
  KtDestroyEngineDebugMeters();
  auto at = [&](int32_t slot) { return KtGetDebugMeterPlacement(slot, display_width, display_height); };
  KtDebugMeterPlacement p = at(kKtDebugMeterSlotCpu);
  g_meters.cpu = new KtDebugMeterCpu(p.x, p.y, p.width, p.height, p.value0, p.value1);
  p = at(kKtDebugMeterSlotVpu);
  g_meters.vpu = new KtDebugMeterVpu(p.x, p.y, p.width, p.height, p.value0, p.value1);
  p = at(kKtDebugMeterSlotGpu);
  g_meters.gpu = new KtDebugMeterGpu(p.x, p.y, p.width, p.height, p.color, p.value0, p.value1);
  for (int32_t i = 0; i < 3; ++i) {
    p = at(kKtDebugMeterSlotBar1 + i);
    g_meters.bars[i] = new KtDebugMeterBar(p.x, p.y, p.width, p.height, p.color, p.value0, p.value1);
  }
  KtSetDebugMeters(g_meters.cpu, g_meters.vpu);
}

void KtDestroyEngineDebugMeters() {
  KtSetDebugMeters(nullptr, nullptr);
  for (int32_t i = 2; i >= 0; --i) {
    delete g_meters.bars[i];
    g_meters.bars[i] = nullptr;
  }
  delete g_meters.gpu;
  delete g_meters.vpu;
  delete g_meters.cpu;
  g_meters = EngineMeters{};
}

namespace {

// Copies a tree of items or folders into nodes that the tree dump walks. Nodes
// live in one vector sized beforehand, so their links stay valid.
template <typename T, typename Children, typename Next, typename Name>
void CopyTree(const T* first, std::vector<KtDebugTreeNode>& nodes, KtDebugTreeNode* parent, Children children,
              Next next, Name name) {
  KtDebugTreeNode* previous = nullptr;
  for (const T* item = first; item != nullptr; item = next(item)) {
    nodes.push_back({name(item), nullptr, nullptr});
    KtDebugTreeNode* node = &nodes.back();
    (previous != nullptr ? previous->next_sibling : parent->first_child) = node;
    previous = node;
    CopyTree(children(item), nodes, node, children, next, name);
  }
}

template <typename T, typename Children, typename Next>
size_t CountTree(const T* first, Children children, Next next) {
  size_t count = 0;
  for (const T* item = first; item != nullptr; item = next(item)) count += 1 + CountTree(children(item), children, next);
  return count;
}

const char* LocalItemLabel(const KtDebugMenuItem* item) {
  for (int32_t i = 0; i < kKtEngineLocalItemSlots; ++i) {
    if (g_local_items[i] == item) return g_local_labels[i];
  }
  return "(item)";  // one of the game's own items
}

}  // namespace

int32_t KtDumpEngineDebugTrees(KtDebugTreePrint print, void* user_data) {
  int32_t count = 0;
  {
    auto children = [](const KtDebugMenuItem* item) -> const KtDebugMenuItem* { return item->first_child(); };
    auto next = [](const KtDebugMenuItem* item) -> const KtDebugMenuItem* { return item->next_sibling(); };
    const KtDebugMenuItem* top = GetDebugMenuTopItem();
    std::vector<KtDebugTreeNode> nodes;
    nodes.reserve(1 + CountTree(top->first_child(), children, next));
    nodes.push_back({"Local debug menu", nullptr, nullptr});
    CopyTree(top->first_child(), nodes, &nodes[0], children, next, LocalItemLabel);
    count += KtDebugDumpTree(&nodes[0], print, user_data);
  }
  const KtDebugRemoteMenuFolder* lib = g_engine_folders[0];
  const KtDebugRemoteMenuFolder* root = lib != nullptr ? lib->GetRoot() : nullptr;
  if (root != nullptr) {
    auto children = [](const KtDebugRemoteMenuFolder* f) -> const KtDebugRemoteMenuFolder* { return f->GetFirstChild(); };
    auto next = [](const KtDebugRemoteMenuFolder* f) -> const KtDebugRemoteMenuFolder* { return f->GetNextSibling(); };
    auto name = [](const KtDebugRemoteMenuFolder* f) { return f->GetName(); };
    std::vector<KtDebugTreeNode> nodes;
    nodes.reserve(1 + CountTree(root->GetFirstChild(), children, next));
    nodes.push_back({"Remote debug menu", nullptr, nullptr});
    CopyTree(root->GetFirstChild(), nodes, &nodes[0], children, next, name);
    count += KtDebugDumpTree(&nodes[0], print, user_data);
  }
  return count;
}
