// Shared by the data-structure tests: calling built-ins by name with values
// made for the call, and reading back what they reported. Defined in
// test_ds_tables.cpp (dstest) and test_ds_grid.cpp (dsmore).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"

namespace dstest {
void Begin();
void End();
ScriptValue Real(double d);
ScriptValue Text(const char* text);
ScriptValue Call(const char* name, std::vector<ScriptValue> args);
double CallReal(const char* name, std::vector<ScriptValue> args);
std::string CallText(const char* name, std::vector<ScriptValue> args);
std::vector<std::string> TakeReports();
std::vector<std::string> TakeOutputLines();
std::vector<std::string> TakeFatals();
std::vector<std::string> TakeDebugLines();
bool Contains(const std::string& text, const std::string& part);
}  // namespace dstest

// For the grid, stack, queue and priority tests: their registrars on top of
// dstest's set-up, and the little-endian hex of text forms built field by field.
namespace dsmore {
void Begin();
void End();
std::string Hex32(int32_t v);
std::string HexReal(double d);
std::string HexText(const char* text);
std::string HexBytes8(double d);
}  // namespace dsmore
