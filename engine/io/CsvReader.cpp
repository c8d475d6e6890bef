// The CSV reader, with its default file source: plain files below two
// settable folders.
#include "engine/io/CsvReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/code/ScriptValue.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Label given to the memory manager by the two direct Alloc calls in this reader.
constexpr const char* kTag = "Files/Support/Support_Various";

// ---------------------------------------------------------------------------
// Default file source: plain files below two settable folders.

char* g_saveAreaFolder = nullptr;
char* g_bundleFolder = nullptr;

// A null or empty folder leaves the slot null. JoinPath then refuses every name, so the default
// source finds nothing in that place.
void ReplaceFolder(char** slot, const char* folder) {
    MM_FREE(*slot);
    *slot = (folder && *folder) ? String_Duplicate(folder) : nullptr;
}

// folder + "/" + name in a new block, or null when the name is refused.
char* JoinPath(const char* folder, const char* name) {
    if (!folder || !CSV_IsContainedName(name)) return nullptr;
    const size_t folderLen = std::strlen(folder);
    const size_t nameLen = std::strlen(name);
    // Counts as 0 or 1 in the sums below. Folder "data" and name "a.csv" need 4 + 1 + 5 + 1 = 11
    // bytes; "data/" needs no extra slash and comes to the same size.
    const bool needSlash = folderLen > 0 && folder[folderLen - 1] != '/';
    char* path = static_cast<char*>(MM_ALLOC(folderLen + needSlash + nameLen + 1, false));
    if (!path) return nullptr;
    std::memcpy(path, folder, folderLen);
    if (needSlash) path[folderLen] = '/';
    // The extra byte copies the name's terminator along with it.
    std::memcpy(path + folderLen + needSlash, name, nameLen + 1);
    return path;
}

// A directory or other special file with a matching name counts as not found.
bool IsRegularFile(const char* path) {
    struct stat st{};
    return SaveArea_Stat(path, &st) && S_ISREG(st.st_mode);
}

// Reads the whole file; the line counts of the reader are 32-bit, so larger files are refused.
char* ReadWholeFile(const char* path, size_t* size) {
    const int fd = SaveArea_Open(path, O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st{};
    // Asks the open descriptor rather than the path, so the size and type belong to the very file
    // that is read below. The upper limit also leaves room for the terminator.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size >= INT32_MAX) {
        close(fd);
        return nullptr;
    }
    const size_t expected = static_cast<size_t>(st.st_size);
    // One byte more than the file, for the terminator the line functions depend on. An empty file
    // therefore gives an empty text with size 0, not null.
    char* data = static_cast<char*>(MM_ALLOC(expected + 1, false));
    if (!data) {
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the size taken at the
    // start is reached; bytes added to the file since then are not read.
    while (got < expected) {
        const ssize_t r = read(fd, data + got, expected - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;  // the file shrank while we read: keep what is there
        got += static_cast<size_t>(r);
    }
    close(fd);
    data[got] = '\0';
    if (size) *size = got;
    return data;
}

bool FolderFileExists(const char* folder, const char* name) {
    char* path = JoinPath(folder, name);
    if (!path) return false;
    const bool found = IsRegularFile(path);
    MM_FREE(path);
    return found;
}

char* ReadFolderFile(const char* folder, const char* name, size_t* size) {
    char* path = JoinPath(folder, name);
    if (!path) return nullptr;
    char* data = ReadWholeFile(path, size);
    MM_FREE(path);
    return data;
}

bool DefaultSaveFileExists(const char* name) { return FolderFileExists(g_saveAreaFolder, name); }
char* DefaultReadSaveFile(const char* name, size_t* size) { return ReadFolderFile(g_saveAreaFolder, name, size); }
bool DefaultBundleFileExists(const char* name) { return FolderFileExists(g_bundleFolder, name); }
char* DefaultReadBundleFile(const char* name, size_t* size) { return ReadFolderFile(g_bundleFolder, name, size); }

constexpr CsvFileSource kDefaultFileSource{DefaultSaveFileExists, DefaultReadSaveFile, DefaultBundleFileExists,
                                           DefaultReadBundleFile};

// In use until CSV_SetFileSource installs another; setting null brings the folder source back.
CsvFileSource g_fileSource = kDefaultFileSource;
CsvGridTarget g_gridTarget{};

// The reader calls these four functions without further checks, so a target lacking one of them is
// treated as no target.
bool GridTargetComplete() {
    return g_gridTarget.create && g_gridTarget.getSize && g_gridTarget.setCell && g_gridTarget.destroy;
}

}  // namespace

// ---------------------------------------------------------------------------
// CSV reader

void CSV_SetGridTarget(const CsvGridTarget* target) { g_gridTarget = target ? *target : CsvGridTarget{}; }
void CSV_SetFileSource(const CsvFileSource* source) { g_fileSource = source ? *source : kDefaultFileSource; }
void CSV_SetSaveAreaFolder(const char* folder) { ReplaceFolder(&g_saveAreaFolder, folder); }
void CSV_SetBundleFolder(const char* folder) { ReplaceFolder(&g_bundleFolder, folder); }

// Judges the spelling alone, without touching the file system. "a/../b.csv" goes to depth 1, 0, 1
// and passes; "a/../../b.csv" reaches -1 and is refused. Empty components and "." leave the depth
// alone.
bool CSV_IsContainedName(const char* name) {
    if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
    // Walk the components; ".." may climb only out of folders the name itself entered.
    // Backslashes count as separators here too, so no spelling slips past.
    int64_t depth = 0;
    const char* p = name;
    while (*p) {
        const char* q = p;
        while (*q && *q != '/' && *q != '\\') ++q;
        const size_t len = static_cast<size_t>(q - p);
        if (len == 2 && p[0] == '.' && p[1] == '.') {
            if (--depth < 0) return false;
        } else if (len > 0 && !(len == 1 && p[0] == '.')) {
            ++depth;
        }
        // Steps over the separator, but stays on the terminator so that the outer loop ends.
        p = *q ? q + 1 : q;
    }
    return true;
}

// CR, LF and CRLF each end a line. "a\r\nb" has 2 lines. A final CR or CRLF adds no further line,
// so "a\r\n" has 1, but a final LF alone does: "a\n" has 2, the second empty.
int64_t CSV_CountLines(const char* text) {
    if (!text || !*text) return 0;
    int64_t lines = 0;
    char prev = '\0';
    const char* p = text;
    for (; *p; ++p) {
        if ((*p == '\r' || *p == '\n') && prev != '\r') ++lines;
        prev = *p;
    }
    // At least 1 here, because the empty text has already returned, so text[n - 1] exists.
    const size_t n = static_cast<size_t>(p - text);
    const bool endsInCr = text[n - 1] == '\r';
    const bool endsInCrLf = n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n';
    if (!endsInCr && !endsInCrLf) ++lines;
    return lines;
}

// Cuts the text in place: line ends become terminators and the returned pointers lead into text,
// which must outlive them. The caller frees just the pointer array.
char** CSV_SplitLines(char* text, int64_t lineCount) {
    if (!text || lineCount <= 0) return nullptr;
    char** lines = static_cast<char**>(
        MemoryManager::Alloc(static_cast<size_t>(lineCount) * sizeof(char*), kTag, 239, false));
    if (!lines) return nullptr;
    // A CR or LF right after a CR belongs to that CR's line end; every other CR or
    // LF ends a line. This matches CSV_CountLines, so the counts agree.
    int64_t found = 0;
    lines[found++] = text;
    char prev = '\0';
    for (char* p = text; *p; ++p) {
        // Kept in a copy because the character may be overwritten below, and prev must still hold
        // the original CR or LF.
        const char c = *p;
        if (c == '\r' || c == '\n') {
            *p = '\0';
            if (prev == '\r') {
                // Swallowed into the previous line end: the next line starts after it.
                if (found > 0 && lines[found - 1] == p) lines[found - 1] = p + 1;
            } else if (found < lineCount) {
                lines[found++] = p + 1;
            }
        }
        prev = c;
    }
    // A text whose line count was taken elsewhere could promise more lines than
    // it holds; give those the empty text rather than leave them unset.
    for (; found < lineCount; ++found) lines[found] = lines[found - 1] + std::strlen(lines[found - 1]);
    return lines;
}

// Counts the commas outside quotes, plus one, so an empty line still has one column. The line
// a,"b,c",d has 3. CSV_Load uses this on the first line to fix the grid's width.
int64_t CSV_CountColumns(const char* line) {
    if (!line) return 0;
    int64_t count = 1;
    bool inQuotes = false;
    for (size_t i = 0; line[i]; ++i) {
        const char c = line[i];
        if (c == '"') {
            // A quote opens a field only at its very start and closes it only before a comma or
            // the end of the line; CSV_FillGrid applies the same tests, so both split a line
            // alike.
            if (!inQuotes && (i == 0 || line[i - 1] == ','))
                inQuotes = true;
            else if (inQuotes && (line[i + 1] == ',' || line[i + 1] == '\0'))
                inQuotes = false;
        } else if (c == ',' && !inQuotes) {
            ++count;
        }
    }
    return count;
}

// False means there is no usable target or grid. A cell outside the grid is dropped and still
// counts as success, so a row longer than the first does not stop the load.
bool CSV_SetCell(int grid, int column, int row, const char* text) {
    int width = 0, height = 0;
    if (!GridTargetComplete() || !g_gridTarget.getSize(grid, &width, &height)) return false;
    if (column < 0 || row < 0 || column >= width || row >= height) return true;
    g_gridTarget.setCell(grid, column, row, text);
    return true;
}

// Rows beyond the grid's height are skipped. When a row has fewer fields than the grid has
// columns, the remaining cells are not set.
bool CSV_FillGrid(int grid, char** lines, int64_t lineCount) {
    if (!lines || lineCount <= 0) return false;
    int width = 0, height = 0;
    if (!GridTargetComplete() || !g_gridTarget.getSize(grid, &width, &height)) return false;

    for (int64_t row = 0; row < lineCount && row < height; ++row) {
        const char* line = lines[row];
        const size_t length = std::strlen(line);
        // Each input character adds at most one to the field, so a buffer as long as the line,
        // plus the terminator, holds any field of it.
        char* field = static_cast<char*>(MemoryManager::Alloc(length + 1, kTag, 389, false));
        if (!field) return false;
        const int r = static_cast<int>(row);
        size_t used = 0;
        int column = 0;
        bool inQuotes = false, afterComma = false, heldQuote = false;
        for (size_t i = 0; i < length; ++i) {
            const char c = line[i];
            if (c == ',' && !inQuotes) {
                field[used] = '\0';
                // The same buffer serves the next field and is freed after the row, so the text
                // passed to the target is valid only during the call.
                if (!CSV_SetCell(grid, column, r, field)) {
                    MM_FREE(field);
                    return false;
                }
                if (column < INT_MAX) ++column;  // past the grid the cells are ignored anyway
                used = 0;
                afterComma = true;
                continue;
            }
            if (c == '"') {
                // Reading one past the quote is within bounds: at the end of the line it finds the
                // terminator.
                const char next = line[i + 1];
                if (inQuotes && (next == ',' || next == '\0')) {
                    inQuotes = false;
                } else if (!inQuotes && (i == 0 || afterComma)) {
                    inQuotes = true;
                } else if (!heldQuote) {
                    // In the line "a""b" the first inner quote is held and the second writes one
                    // quote, which gives a"b. A quote that is held and not followed by another
                    // adds nothing to the field.
                    heldQuote = true;  // the first of a doubled quote
                } else {
                    heldQuote = false;
                    field[used++] = '"';
                }
            } else {
                field[used++] = c;
            }
            afterComma = false;
        }
        // The last field has no comma behind it, so it is stored here; an empty line thus sets
        // column 0 to the empty text.
        field[used] = '\0';
        const bool stored = CSV_SetCell(grid, column, r, field);
        MM_FREE(field);
        if (!stored) return false;
    }
    return true;
}

int CSV_Load(const char* fileName) {
    if (!fileName || !GridTargetComplete()) return -1;
    const CsvFileSource& src = g_fileSource;
    size_t size = 0;
    char* text = nullptr;
    // The save area wins over the bundle. Once the file exists there, a failed read ends the load
    // with -1 instead of trying the bundle.
    if (src.saveFileExists && src.readSaveFile && src.saveFileExists(fileName))
        text = src.readSaveFile(fileName, &size);
    else if (src.bundleFileExists && src.readBundleFile && src.bundleFileExists(fileName))
        text = src.readBundleFile(fileName, &size);
    if (!text) return -1;

    int grid = -1;
    char** lines = nullptr;
    const int64_t lineCount = size == 0 ? 0 : CSV_CountLines(text);
    // The grid takes int sizes, so larger counts are refused before the casts below. An empty file
    // has no lines and gives no grid.
    if (lineCount > 0 && lineCount <= INT_MAX) {
        lines = CSV_SplitLines(text, lineCount);
        const int64_t columns = lines ? CSV_CountColumns(lines[0]) : 0;
        if (lines && columns <= INT_MAX) {
            grid = g_gridTarget.create(static_cast<int>(columns), static_cast<int>(lineCount));
            // A grid that could not be filled completely is destroyed, so the caller gets either a
            // whole grid or -1.
            if (grid >= 0 && !CSV_FillGrid(grid, lines, lineCount)) {
                g_gridTarget.destroy(grid);
                grid = -1;
            }
        }
    }
    // Freed only after the grid is filled, since the lines point into text. Every path after a
    // successful read comes through here.
    MM_FREE(lines);
    MM_FREE(text);
    return grid < 0 ? -1 : grid;
}
