// The file system, process and archive built-ins: tests and changes on files
// and folders of the save area and the bundle, file searches, name splitting,
// running programs, the environment and command-line parameters, CSV files
// into grids and zip archives into the save area. FileRows_System
// (FileBuiltins.h) registers them.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "engine/code/ScriptValue.h"

class CInstance;

namespace fsbuiltins {

#define FS_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
FS_BUILTIN(F_FileExists);
FS_BUILTIN(F_FileDelete);
FS_BUILTIN(F_FileRename);
FS_BUILTIN(F_FileCopy);
FS_BUILTIN(F_DirectoryExists);
FS_BUILTIN(F_DirectoryCreate);
FS_BUILTIN(F_DirectoryDestroy);
FS_BUILTIN(F_FileFindFirst);
FS_BUILTIN(F_FileFindNext);
FS_BUILTIN(F_FileFindClose);
FS_BUILTIN(F_FileAttributes);
FS_BUILTIN(F_FilenameName);
FS_BUILTIN(F_FilenamePath);
FS_BUILTIN(F_FilenameDir);
FS_BUILTIN(F_FilenameDrive);
FS_BUILTIN(F_FilenameExt);
FS_BUILTIN(F_FilenameChangeExt);
FS_BUILTIN(F_ExecuteProgram);
FS_BUILTIN(F_ExecuteShell);
FS_BUILTIN(F_EnvironmentGetVariable);
FS_BUILTIN(F_ParameterCount);
FS_BUILTIN(F_ParameterString);
FS_BUILTIN(F_LoadCsv);
FS_BUILTIN(F_ZipUnzip);
#undef FS_BUILTIN

}  // namespace fsbuiltins

// Ends the file search of file_find_first, freeing its names (shut-down, tests).
void FileSystemBuiltins_CloseSearch();

// Starts the program of a command line split by the runner's tokenizer (no
// shell: the first token is the program, looked up on PATH, the rest its
// arguments, each as one argument) in the current folder. With `wait` the
// call returns once the program has ended, polling every 50 ms and pumping
// the window's messages in between; without, the child is reaped as soon as
// it ends. False when it cannot be started (nothing to run, a token too long,
// no such program); the child's id in *pid when given.
bool Process_Spawn(const char* commandLine, bool wait, pid_t* pid);
// Opens a file or address with the desktop's opener (xdg-open), the name
// given as its one argument; reaped like an unwaited program.
bool Process_ShellOpen(const char* name, pid_t* pid);
