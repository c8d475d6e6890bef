// The remote debugger's request commands: each reads its fields from the
// request after the 16 header bytes and writes its reply fields after the 12
// header bytes of the reply. Peer references are checked before use; a miss
// answers the entry's "not found" value and the rest is still answered.
#pragma once

#include <cstdint>

class IBuffer;

// Runs one request command (1, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18). An
// unknown one prints "Debug_ReadCommand: unknown command %d\n" and writes
// nothing. A request cut short stops reading; false then, so the caller drops
// the rest of the request with a console line.
bool Debug_ReadCommand(int32_t command, IBuffer* reply, IBuffer* request);

// Command 1's reply body.
bool Debug_WriteStatusReply(IBuffer* reply, IBuffer* request);

// Memory in use: the heap in use less the debugger's own buffers.
uint32_t Debug_MemoryInUse();

// Sections of the instance reply.
void Debug_WritePendingMessage(IBuffer* reply);
void Debug_WriteConsoleText(IBuffer* reply);
void Debug_WriteSurfaceList(IBuffer* reply, bool asked);
// Installs the above as the status writer's services.
void Debug_InstallStatusServices();
