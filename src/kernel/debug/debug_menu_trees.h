#pragma once
// The engine's own debug-menu folders, made by the game server at server creation.
#include <cstdint>

class KtDebugRemoteMenuFolder;

constexpr int32_t kKtEngineRemoteFolderCount = 42;

// The game server's table of engine folders, in creation order (null slots when not made).
KtDebugRemoteMenuFolder** KtGetEngineRemoteFolders();
// Empties the table, then makes the folders under "KtLib" (itself under the root) in table order.
void KtCreateEngineRemoteFolders(KtDebugRemoteMenuFolder** table);
// Deletes the folders from the last to the first and empties the slots.
void KtDestroyEngineRemoteFolders(KtDebugRemoteMenuFolder** table);

class KtDebugMenuItem;
class KtDebugMenuRoot;

constexpr int32_t kKtEngineLocalItemSlots = 135;
constexpr int32_t kKtEngineLocalItemCount = 134;

// The local menu: a new root holding the static top item first, and the engine's
// items under the top item, each listed in `table` before its children. `user_data`
// is what the items' handlers are given (the game server). Returns the root.
KtDebugMenuRoot* KtCreateEngineLocalMenu(KtDebugMenuItem** table, void* user_data);
// Deletes the items from the last slot to the first, takes the top item out of
// the root and deletes the root. The top item itself stays.
void KtDestroyEngineLocalMenu(KtDebugMenuItem** table, KtDebugMenuRoot* root);
// The game server's table of local items.
KtDebugMenuItem** KtGetEngineLocalItems();

// The load meters of server creation, placed on a W x H display; the CPU and VPU
// meters are published for the thread hook. Destroying deletes bars 3, 2, 1, then
// the GPU, VPU and CPU meters, and unpublishes them.
void KtCreateEngineDebugMeters(float display_width, float display_height);
void KtDestroyEngineDebugMeters();

// Lists the local menu (from the top item, with the labels the engine gave its
// items) and the remote folders through the tree dump, each under a root node of
// its own ("Local debug menu", "Remote debug menu"); returns the number of nodes printed.
using KtDebugTreePrint = void (*)(int32_t depth, const char* name, void* user_data);
int32_t KtDumpEngineDebugTrees(KtDebugTreePrint print, void* user_data);
