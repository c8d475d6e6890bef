#include "engine/javascript/ObjectRuntimeInstall.h"

void JS_InstallObjectRuntime() {}
