// The runner's paths: the data file, the executable, the game's folder, the
// save-folder prefix and the temporary folder; and the start-up move of files
// whose names carry folder paths written with '@'.
#pragma once

// The data file path (owned), or null until one is found or given.
const char* Runner_DataFilePath();
void Runner_SetDataFilePath(const char* path);  // null clears
// "data.win" beside the executable when that file opens for reading; else null.
void Runner_FindDefaultDataFile();
// Replaces the data file path by its full path: the real path when the file
// exists, else the path made absolute from the working folder.
void Runner_MakeDataFilePathFull();

// The running executable's path, cached on first use ("" when unknown).
const char* GetExecutablePath();
// The folder of the data file with a trailing '/' (the text up to the last
// '/', else the last '\\'; the whole path when it has neither), cached on
// first use; "" without a data file.
const char* GetGameDirectory();
// Forgets the cached game folder (a new data file).
void Runner_ForgetGameDirectory();

// The game's name as the data file gives it; the save folder is named after it.
const char* Runner_GameName();
void Runner_SetGameName(const char* name);  // null: empty

// The save-folder prefix: when empty and the game has a name, it becomes
// ${XDG_DATA_HOME:-$HOME/.local/share}/<name>/ (the name stripped of '/',
// "..", '\\' and control characters) and "SavePrePend = %s" is printed on
// the debug console. The folder is not created here. "" when it cannot be
// found (saves then go to relative paths).
const char* GetSavePrePend();
void Runner_SetSavePrePend(const char* prefix);  // null: empty

// The temporary folder: $TMPDIR, else /tmp (no trailing '/').
const char* Platform_FindTempFolder();

// The start-up move of flattened files: every plain, writable, visible file of
// the folder whose name holds '@' moves into the folders that the name spells
// ("a@b@c.txt" becomes "a/b/c.txt"), creating them. Only inside that folder:
// symbolic links are never followed or moved, names whose parts are empty,
// "." or ".." stay where they are, and an existing file is never replaced.
// Returns the number of files moved.
int Runner_UnflattenFiles(const char* folder);
// The same move for one plain file given by its path: only the '@'s of its
// own name (after the last '/') spell folders, made inside the file's folder.
// A name without '@' stays. True when the file was moved.
bool File_ExpandAtPath(const char* name);

// Frees every cached path and text of this module (the process ends).
void RunnerPaths_FreeAll();
