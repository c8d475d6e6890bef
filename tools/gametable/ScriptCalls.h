// The typed script entries: the declarations of the scripts the game's code
// calls (the manifest's script_calls.tsv: a script, the game folder that
// defines it and its parameters in order), their checks against the script
// rows and the definitions, and the headers written from them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/gametable/AssetScan.h"
#include "tools/gametable/GameTableScan.h"

namespace gametable {

// A parameter: its name, its kind (a number, a text or any value), the asset
// it holds (a sprite, a sound or an object, or none) and whether a call may
// leave it out (only the last ones may).
struct ScriptParameter {
    enum class Kind { Real, Text, Value };
    std::string name;
    Kind kind = Kind::Real;
    AssetKind asset = AssetKind::None;
    bool optional = false;
};

// One declaration: the script's name (its row without tsl_Script_), the game
// folder whose namespace its entry goes in, its parameters, and the line it
// was read from.
struct ScriptCall {
    std::string folder, script;
    std::vector<ScriptParameter> parameters;
    int line = 0;
};

// Reads the declarations (`folder<TAB>script<TAB>parameters`, the parameters
// apart by spaces, each `name`, `name:text` or `name:value`, then `@sprite`,
// `@sound` or `@object` where it holds an asset, with a trailing `?` where a
// call may leave it out); false with a line per fault (a bad name, kind or
// asset, a parameter named twice, one that may be left out before one that
// may not).
bool ParseScriptCalls(const std::string& text, const std::string& file, std::vector<ScriptCall>& out,
                      std::string& error);

// Each declaration names a script row, once, whose definition is in a file of
// its folder (game/<folder>/); false with a line per fault.
bool CheckScriptCalls(const Manifest& m, const Definitions& found, const std::vector<ScriptCall>& calls,
                      std::string& error);

// The header of a folder's entries: game/<Folder>Calls.h (the folder's name in
// capitalised words), included by the files that call its scripts.
std::string ScriptCallsHeaderName(const std::string& folder);

// The headers' texts by their file names, one for each folder a declaration
// names.
std::map<std::string, std::string> WriteScriptCallHeaders(const std::vector<ScriptCall>& calls);

// The asset parameters of the declared scripts, for the scan of asset numbers.
void AddScriptAssetParameters(const std::vector<ScriptCall>& calls, AssetRules& rules);

}  // namespace gametable
