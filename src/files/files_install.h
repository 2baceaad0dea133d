#pragma once
// Connects the file layer to the kernel: the game server's file-system settings
// and the middleware server step go through the engine bridge.
void KtFilesInstall();
