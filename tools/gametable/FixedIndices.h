// The game's fixed indices: game/manifest/fixed_indices.tsv lists, for
// scripts and objects, the index each must hold (kind, index, name, where it
// is stated). The code-table generator refuses a manifest where one of them
// does not hold, so a row that moves away from its stated index fails the build.
#pragma once

#include <string>
#include <vector>

#include "tools/gametable/GameTableScan.h"

namespace gametable {

struct FixedIndex {
    bool object = false;  // kind "object"; otherwise "script"
    int index = 0;
    std::string name;
    std::string where;  // the game subsystems that state it
    int line = 0;       // line of the check file, for messages
};

// Reads the check file's text: a header line starting kind, index, name,
// where, then one entry a line (`#` comment lines and blank lines skipped).
// False with a message on a malformed entry, an index out of range, or a
// file that states two names for one index or two indices for one name.
bool ParseFixedIndices(const std::string& text, std::vector<FixedIndex>& out, std::string& error);

// The object names by index from objects.tsv's text (columns index and name).
bool ParseObjectNames(const std::string& text, std::vector<std::string>& out, std::string& error);

// Every entry against the manifest's rows (scripts) and the object table;
// false with one line per entry that does not hold, naming the file, the
// index, the name and what the manifest holds there.
bool CheckFixedIndices(const std::vector<FixedIndex>& fixed, const Manifest& m,
                       const std::vector<std::string>& objects, std::string& error);

// The same from the texts of fixed_indices.tsv and objects.tsv.
bool CheckFixedIndexTexts(const std::string& fixedText, const Manifest& m, const std::string& objectsText,
                          std::string& error);

// The same from the folder's fixed_indices.tsv and objects.tsv.
bool CheckFixedIndexFiles(const std::string& dir, const Manifest& m, std::string& error);

}  // namespace gametable
