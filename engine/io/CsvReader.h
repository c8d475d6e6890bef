// The CSV reader behind load_csv: the file's lines and fields into a new
// grid, from the save area first, then the game bundle.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// CSV reader

// Where the grid goes. The data-structure module installs the real one (its
// cells hold a new string value of the text); until then CSV_Load gives -1.
struct CsvGridTarget {
    int (*create)(int width, int height);                  // new grid index, or -1
    bool (*getSize)(int grid, int* width, int* height);    // false when the grid does not exist
    void (*setCell)(int grid, int column, int row, const char* text);  // in range; text is copied
    void (*destroy)(int grid);
};
void CSV_SetGridTarget(const CsvGridTarget* target);  // null: none

// Where the file comes from: the save area first, then the game bundle. The
// readers return a new memory-manager block holding the bytes and a NUL after
// them (the size excludes it), or null.
struct CsvFileSource {
    bool (*saveFileExists)(const char* name);
    char* (*readSaveFile)(const char* name, size_t* size);
    bool (*bundleFileExists)(const char* name);
    char* (*readBundleFile)(const char* name, size_t* size);
};
void CSV_SetFileSource(const CsvFileSource* source);  // null: the plain-file default below

// The default source reads plain files below these folders (none set: no file
// is found). Names that are absolute or whose ".." parts would leave the folder
// are refused.
void CSV_SetSaveAreaFolder(const char* folder);
void CSV_SetBundleFolder(const char* folder);
// True when name stays inside the folder it is appended to.
bool CSV_IsContainedName(const char* name);

// Lines of the text: CR LF and CR CR end one line; a text that ends in LF has
// one more, empty line, one that ends in CR or CR LF has not. Empty text: 0.
int64_t CSV_CountLines(const char* text);
// Splits the text in place into lineCount lines (NULs over the line ends).
// Returns a new memory-manager array of lineCount pointers into the text, or
// null when lineCount <= 0.
char** CSV_SplitLines(char* text, int64_t lineCount);
// Fields of one line: 1 + commas outside quoted fields.
int64_t CSV_CountColumns(const char* line);
// Stores the text in the cell; cells outside the grid are ignored. False only
// when the grid no longer exists.
bool CSV_SetCell(int grid, int column, int row, const char* text);
// Fills the grid row by row from the lines. False when there are no lines or
// the grid does not exist.
bool CSV_FillGrid(int grid, char** lines, int64_t lineCount);
// Reads the named file into a new grid. The grid index, or -1 when the file is
// missing, empty or cannot be read, or the grid cannot be made.
int CSV_Load(const char* fileName);
