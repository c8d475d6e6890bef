// Reads the manifest's tab-separated tables and looks their cells up by column
// name.
#include "tools/gamedata/Manifest.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// Empty cells are kept so that later columns stay in place: "a\t\tb" gives "a", "", "b", and a tab
// at the end of the line adds one more empty cell. An empty line would give one empty cell.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

}  // namespace

int ManifestTable::Column(const std::string& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name) return int(i);
    return -1;
}

const std::string& ManifestTable::Cell(size_t row, const std::string& column) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kEmpty;
    const int c = Column(column);
    if (c < 0 || row >= rows.size() || size_t(c) >= rows[row].size()) return kEmpty;
    return rows[row][size_t(c)];
}

int64_t ManifestTable::Number(size_t row, const std::string& column, int64_t fallback, bool* ok) const {
    const std::string& text = Cell(row, column);
    if (text.empty()) return fallback;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older error must be cleared to tell an overflow
    // from a good number. *ok is only lowered here, so a caller sets it true once and may share it
    // over many cells.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') {
        *ok = false;
        return fallback;
    }
    return v;
}

bool Manifest_Read(const std::string& path, bool optional, ManifestTable* table, std::string* error) {
    table->path = path;
    table->columns.clear();
    table->rows.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (optional) return true;
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
        // The binary stream may leave the "\r" of a Windows line ending, which would otherwise
        // stick to the last cell or column name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            table->columns = SplitTabs(line);
            header = true;
        } else {
            table->rows.push_back(SplitTabs(line));
        }
    }
    if (!header) {
        *error = path + ": no header line";
        return false;
    }
    return true;
}
