// The code-table generator's parts: the manifest reader, the scan for the
// tsl_ functions a source file defines, and the writers of the generated
// table source and of the header the game's code includes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gametable {

// Rows 0 .. kScriptRows - 1 are scripts, the rest up to kCodeRows - 1 object events.
inline constexpr int kScriptRows = 1466;
inline constexpr int kCodeRows = 3555;

struct Manifest {
    std::vector<std::string> rows;              // kCodeRows function names, by row
    std::vector<std::string> variables;         // the game's own variables, byte order
    std::vector<std::string> builtinVariables;  // the engine's variables, byte order
    std::vector<std::string> builtins;          // built-in functions the code calls, byte order
    std::vector<bool> consoleOnly;              // parallel to builtins
    // The assets the code names by index: (name, index) in index order.
    std::vector<std::pair<std::string, int>> objects, sprites, sounds;
};

// The lines of a TSV text that are not `#` comments or blank, with their
// 1-based line numbers (the header first).
std::vector<std::pair<int, std::string>> TableLines(const std::string& text);
// A line's fields, split at its tabs.
std::vector<std::string> SplitTabs(const std::string& line);
// Splits a TSV text into rows of fields, skipping `#` comment lines, blank
// lines and the header (the first other line).
std::vector<std::vector<std::string>> ReadTsv(const std::string& text);
// A whole file's bytes; false when it cannot be read.
bool ReadText(const std::string& path, std::string& out);
// Letters, digits and underscores, not starting with a digit.
bool IsIdentifier(const std::string& s);

// Reads the four tables from the folder, and the names of its objects,
// sprites and sounds; false with a message on any fault (missing file, a row
// out of place, a bad name, unsorted names).
bool LoadManifest(const std::string& dir, Manifest& out, std::string& error);
// The (name, index) rows of an asset table (objects.tsv, sprites.tsv,
// sounds.tsv: the index and name columns first); false with a message on a
// row whose index is no number or whose name is no identifier or taken twice.
bool ParseAssetNames(const std::string& text, const std::string& file, std::vector<std::pair<std::string, int>>& out,
                     std::string& error);
// The same from the four texts (scripts, events, variables, built-ins).
bool ParseManifest(const std::string& scripts, const std::string& events, const std::string& variables,
                   const std::string& builtins, Manifest& out, std::string& error);

// The name of an event row: tsl_Object_<object>_<event>_<number>.
std::string EventRowName(const std::string& object, const std::string& event, const std::string& number);

// The source files that define each tsl_ function, by its name.
using Definitions = std::map<std::string, std::vector<std::string>>;

// Adds to `found` every tsl_Script_ / tsl_Object_ function that the source
// text defines (a body follows its parameter list), with `file` as where;
// comments, texts and declarations are skipped.
void FindDefinitions(const std::string& source, const std::string& file, Definitions& found);

// The event functions (tsl_Object_) the source text defines whose whole body
// only runs the parent's event: besides its frame, line marks and values, one
// call of event_inherited or of a helper named for it (Inherit, ...Inherited,
// ...InheritedDirect). The engine runs the parent's handler for an object
// without the event, so such a function only holds a row the game needs.
std::vector<std::string> FindParentForwarders(const std::string& source);

// The rows that have code. A function that names no row would silently leave
// its row a placeholder, and two for one row would leave the build to pick
// one, so either is refused: false with a line per fault naming the file(s)
// and the function.
bool BindDefinitions(const Manifest& m, const Definitions& found, std::set<std::string>& defined,
                     std::string& error);

// Whether a row is a spare one (named Unused): only those may lack code.
bool IsSpareRow(const std::string& name);
// Every row that is not spare and has no code, as "row <n> <name>", in row
// order: the game is whole only when this is empty.
std::vector<std::string> RowsWithoutCode(const Manifest& m, const std::set<std::string>& defined);

// The C++ spelling of a name (a keyword or a likely macro gets a trailing underscore).
std::string Ident(const std::string& name);

// The generated GameCodeTable.cpp and GameCodeRefs.h texts.
std::string WriteTableSource(const Manifest& m, const std::set<std::string>& defined);
std::string WriteRefsHeader(const Manifest& m);
// The generated GameMediaRefs.h text: the sprites' and sounds' names.
std::string WriteMediaHeader(const Manifest& m);

// Every built-in variable the engine registers, in byte order: the tail of
// the game's variable table, so game code names any of them.
const std::vector<std::string>& EngineVariables();

}  // namespace gametable
