// The demo game's compiled function table: the rows its data file (written
// by tools/demo) binds to, for the demo runner program.
#pragma once

#include "engine/datafile/CodeLink.h"

void Demo_FillLink(CodeLinkRecord* record);
