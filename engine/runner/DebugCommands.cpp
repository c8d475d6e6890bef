// The remote debugger's request commands.
#include "engine/runner/DebugCommands.h"

// Leaves every buffer untouched: the two bool functions return true, the memory count is 0, the
// rest do nothing.
bool Debug_ReadCommand(int32_t, IBuffer*, IBuffer*) { return true; }
bool Debug_WriteStatusReply(IBuffer*, IBuffer*) { return true; }
uint32_t Debug_MemoryInUse() { return 0; }
void Debug_WritePendingMessage(IBuffer*) {}
void Debug_WriteConsoleText(IBuffer*) {}
void Debug_WriteSurfaceList(IBuffer*, bool) {}
void Debug_InstallStatusServices() {}
