// What the secure map form of the data structures takes from the runner's
// modules: whole files in the save area, the JSON text of maps and the
// buffers. Start-up installs them with DsMap_SetSecureServices.
#pragma once

#include "engine/function/DsMap.h"

// The runner's services; members whose module is not in yet stay unset.
DsMapSecureServices Runner_SecureMapServices();
// Installs Runner_SecureMapServices() for the secure map built-ins.
void Runner_InstallSecureMapServices();
