// The socket layer over POSIX sockets.
#include "host/net/NetHost.h"

namespace {
// Holds the table of network operations in use and a last error kept separately for each thread;
// installing null restores the built-in table, and the previous table is returned so a caller can
// put it back.
thread_local int32_t t_lastError = 0;
const NetHostOps kPosix{};
const NetHostOps* g_ops = &kPosix;
}  // namespace

const NetHostOps& NetHost() { return *g_ops; }
const NetHostOps& NetHost_Posix() { return kPosix; }
const NetHostOps* NetHost_SetOps(const NetHostOps* ops) {
    const NetHostOps* old = g_ops;
    g_ops = ops ? ops : &kPosix;
    return old;
}
int32_t NetHost_LastError() { return t_lastError; }
void NetHost_SetLastError(int32_t code) { t_lastError = code; }
int32_t NetHost_MapErrno(int) { return kNetErrorOther; }
bool NetHost_ParseDotted(const char*, uint32_t*) { return false; }
void NetHost_FormatDotted(uint32_t, char out[16]) { out[0] = 0; }
