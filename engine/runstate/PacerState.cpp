// The frame pacer's record.
#include "engine/runstate/PacerState.h"

namespace {

PacerState g_pacer;

}  // namespace

const PacerState& Runner_Pacer() { return g_pacer; }
PacerState& Runner_PacerSettings() { return g_pacer; }
