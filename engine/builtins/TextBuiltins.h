// The text conversion the drawing built-ins share with other modules.
#pragma once

#include <cstddef>

#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8.h"  // ScriptValue_ToNewText
