// The network module's frame and shut-down hooks: no sockets exist yet.
#include "engine/runner/NetworkHooks.h"

#include "engine/runner/ServiceHookProbe.h"

void Network_Poll() { ServiceHooks_Report("Network_Poll"); }

void Network_DestroyAll() { ServiceHooks_Report("Network_DestroyAll"); }
