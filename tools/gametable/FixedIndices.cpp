// Reads the list of fixed script and object indices and checks the manifest
// against it.
#include "tools/gametable/FixedIndices.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace gametable {

namespace {

// Serves both as the prefix of messages and as the file name CheckFixedIndexFiles opens in the
// manifest folder, so renaming it changes which file is read.
const char kFile[] = "fixed_indices.tsv";

// Accepts plain decimal digits only, so a sign, a space or an empty cell is refused and out is
// left as it was. The cap of seven digits keeps the largest value at 9999999, which fits an int,
// so std::stoi cannot throw. Leading zeros pass: "007" gives 7.
bool ToIndex(const std::string& s, int& out) {
    if (s.empty() || s.size() > 7) return false;
    // The cast matters because std::isdigit is undefined for a negative char, which a non-ASCII
    // byte can be.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
}

// Columns are found by exact name, so they may stand in any order and extra ones are ignored. If a
// name occurs twice the first wins; -1 means absent, which callers must test before indexing.
int ColumnOf(const std::vector<std::string>& header, const char* name) {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Kind(const FixedIndex& f) { return f.object ? "object" : "script"; }

}  // namespace

// Stops at the first bad entry. out is emptied on entry and then filled row by row, so after a
// failure it still holds the entries before the bad one; use it only when the result is true.
bool ParseFixedIndices(const std::string& text, std::vector<FixedIndex>& out, std::string& error) {
    out.clear();
    const auto lines = TableLines(text);
    if (lines.empty()) {
        error = std::string(kFile) + ": no header line";
        return false;
    }
    const std::vector<std::string> header = SplitTabs(lines[0].second);
    const int kind = ColumnOf(header, "kind"), index = ColumnOf(header, "index"), name = ColumnOf(header, "name"),
              where = ColumnOf(header, "where");
    if (kind < 0 || index < 0 || name < 0 || where < 0) {
        error = std::string(kFile) + ": the header must name the columns kind, index, name and where";
        return false;
    }
    // (kind, index) -> entry and (kind, name) -> entry, to refuse a file that contradicts itself.
    std::map<std::pair<bool, int>, size_t> byIndex;
    // Both keys carry the object flag, so script 5 and object 5 do not clash. The mapped value is
    // the entry's position in out, through which messages find the earlier line.
    std::map<std::pair<bool, std::string>, size_t> byName;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = SplitTabs(lines[i].second);
        const std::string at = std::string(kFile) + " line " + std::to_string(lines[i].first) + ": ";
        // A row shorter than the header reads as empty cells instead of running past the end. An
        // empty kind or index is then refused below, while an empty where is kept and worded by
        // CheckFixedIndices.
        auto cell = [&](int c) { return c < static_cast<int>(cells.size()) ? cells[size_t(c)] : std::string(); };
        FixedIndex f;
        f.line = lines[i].first;
        const std::string k = cell(kind);
        if (k != "script" && k != "object") {
            error = at + "kind \"" + k + "\" is neither script nor object";
            return false;
        }
        f.object = k == "object";
        if (!ToIndex(cell(index), f.index)) {
            error = at + "index \"" + cell(index) + "\" is not a whole number";
            return false;
        }
        f.name = cell(name);
        // The prefix tsl_Script_ is 11 characters long, so a script name of exactly that size has
        // nothing after it and is refused. Object names need only be identifiers.
        if (!IsIdentifier(f.name) || (!f.object && (f.name.rfind("tsl_Script_", 0) != 0 || f.name.size() == 11))) {
            error = at + "bad " + k + " name \"" + f.name + "\"";
            return false;
        }
        // Only scripts have an upper bound here. An object index past the end of the table shows
        // up in CheckFixedIndices, once the table is known.
        if (!f.object && f.index >= kScriptRows) {
            error = at + "script index " + cell(index) + " is not a script row (0 to " +
                    std::to_string(kScriptRows - 1) + ")";
            return false;
        }
        f.where = cell(where);
        // out.size() is the position this entry will take, which holds because every later failure
        // returns before the push_back. emplace leaves an existing key alone and hands back the
        // earlier entry.
        auto seenIndex = byIndex.emplace(std::make_pair(f.object, f.index), out.size());
        if (!seenIndex.second) {
            const std::string first = std::to_string(out[seenIndex.first->second].line);
            const std::string& other = out[seenIndex.first->second].name;
            error = at + k + " " + std::to_string(f.index) +
                    (other == f.name ? " " + f.name + " is listed twice (first on line " + first + ")"
                                     : " is stated for both " + other + " (line " + first + ") and " + f.name);
            return false;
        }
        // An exact repeat was already caught by index, so a clash here means one name with two
        // different indices.
        auto seenName = byName.emplace(std::make_pair(f.object, f.name), out.size());
        if (!seenName.second) {
            const FixedIndex& first = out[seenName.first->second];
            error = at + k + " " + f.name + " is stated at both " + std::to_string(first.index) + " (line " +
                    std::to_string(first.line) + ") and " + std::to_string(f.index);
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

// Rows must be numbered 0, 1, 2 and so on without gaps, so that a name's position in out is its
// index. With rows 0, 1, 3 the third is refused as "object 2 missing or out of place".
bool ParseObjectNames(const std::string& text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    const auto lines = TableLines(text);
    if (lines.empty()) {
        error = "objects.tsv: no header line";
        return false;
    }
    const std::vector<std::string> header = SplitTabs(lines[0].second);
    const int index = ColumnOf(header, "index"), name = ColumnOf(header, "name");
    if (index < 0 || name < 0) {
        error = "objects.tsv: no index or name column";
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = SplitTabs(lines[i].second);
        int at = -1;
        // The column bounds come first, since the later operands read those cells.
        if (index >= static_cast<int>(cells.size()) || name >= static_cast<int>(cells.size()) ||
            !ToIndex(cells[size_t(index)], at) || at != static_cast<int>(out.size())) {
            error = "objects.tsv line " + std::to_string(lines[i].first) + ": object " + std::to_string(out.size()) +
                    " missing or out of place";
            return false;
        }
        out.push_back(cells[size_t(name)]);
    }
    return true;
}

// Collects every mismatch before failing, so one run shows them all. For an entry "object 7 oDoor"
// where row 7 holds oWall and oDoor sits at 9, the line ends "objects.tsv index 7 holds oWall;
// oDoor is at 9".
bool CheckFixedIndices(const std::vector<FixedIndex>& fixed, const Manifest& m,
                       const std::vector<std::string>& objects, std::string& error) {
    // Where each name stands now, to say where a misplaced one went.
    std::map<std::string, int> scriptRow, objectIndex;
    // emplace keeps the first row of a repeated name, so messages give its lowest index.
    for (int r = 0; r < kScriptRows && r < static_cast<int>(m.rows.size()); ++r)
        scriptRow.emplace(m.rows[size_t(r)], r);
    for (size_t i = 0; i < objects.size(); ++i) objectIndex.emplace(objects[i], static_cast<int>(i));
    std::string faults;
    int count = 0;
    for (const FixedIndex& f : fixed) {
        const std::vector<std::string>& table = f.object ? objects : m.rows;
        // Script rows count only up to kScriptRows, even if the manifest holds more. Parsed
        // indices are never negative, so the upper bound is the only one tested.
        const int size = f.object ? static_cast<int>(objects.size()) : std::min<int>(kScriptRows, int(m.rows.size()));
        const char* file = f.object ? "objects.tsv" : "scripts.tsv";
        const std::string here = f.index < size ? table[size_t(f.index)] : std::string();
        if (here == f.name) continue;
        ++count;
        std::string line = std::string(kFile) + " line " + std::to_string(f.line) + ": " + Kind(f) + " " +
                           std::to_string(f.index) + " " + f.name + ", stated in " +
                           (f.where.empty() ? std::string("the game's design") : f.where) + ": " + file;
        if (f.index >= size)
            line += " has no " + std::string(f.object ? "index " : "row ") + std::to_string(f.index);
        else
            line += std::string(f.object ? " index " : " row ") + std::to_string(f.index) + " holds " + here;
        const auto& where = f.object ? objectIndex : scriptRow;
        auto it = where.find(f.name);
        line += "; " + f.name + (it == where.end() ? " is not in " + std::string(file)
                                                    : " is at " + std::to_string(it->second));
        faults += "\n  " + line;
    }
    if (count == 0) return true;
    error = std::to_string(count) + " stated " + (count == 1 ? "index does" : "indices do") +
            " not hold, in " + kFile + ":" + faults;
    return false;
}

// The && chain stops at the first failing step, so error describes that step and the check never
// runs on half-parsed lists.
bool CheckFixedIndexTexts(const std::string& fixedText, const Manifest& m, const std::string& objectsText,
                          std::string& error) {
    std::vector<FixedIndex> fixed;
    std::vector<std::string> objects;
    return ParseFixedIndices(fixedText, fixed, error) && ParseObjectNames(objectsText, objects, error) &&
           CheckFixedIndices(fixed, m, objects, error);
}

bool CheckFixedIndexFiles(const std::string& dir, const Manifest& m, std::string& error) {
    std::string fixed, objects;
    if (!ReadText(dir + "/" + kFile, fixed)) {
        error = "cannot read " + dir + "/" + kFile;
        return false;
    }
    if (!ReadText(dir + "/objects.tsv", objects)) {
        error = "cannot read " + dir + "/objects.tsv";
        return false;
    }
    return CheckFixedIndexTexts(fixed, m, objects, error);
}

}  // namespace gametable
