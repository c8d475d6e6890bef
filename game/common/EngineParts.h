// The engine's parts the game's code reaches beyond its script support: the
// instance record, event dispatch, the value operators and conversions, the
// integer behaviours of script arithmetic, the instance built-ins, runtime
// errors, the built-in table, the maths entry points, the plane shape tests
// and the grids, lists and maps. Every game folder reaches the engine through
// game/common, so this is its one list.
#pragma once

#include "engine/code/BuiltinTable.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/ValueOperators.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/MathBuiltins.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/ShapeGeometry.h"
#include "engine/runner/Events.h"
