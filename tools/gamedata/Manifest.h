// The game's manifest files: tab-separated tables with `#` comment lines and
// one header line. A table is read whole; cells are looked up by column name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ManifestTable {
    std::string path;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    // The column's position, or -1.
    int Column(const std::string& name) const;
    // A cell by column name; "" for a missing column or a short row.
    const std::string& Cell(size_t row, const std::string& column) const;
    // A cell as a whole number; `fallback` when empty. Sets *ok false for text
    // that is not a number.
    int64_t Number(size_t row, const std::string& column, int64_t fallback, bool* ok) const;
};

// Reads a table; false with *error when the file cannot be read or has no
// header. A missing file is an error unless `optional` (then an empty table).
bool Manifest_Read(const std::string& path, bool optional, ManifestTable* table, std::string* error);
