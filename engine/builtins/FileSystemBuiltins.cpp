// The file system, process and archive built-ins. Every name goes through
// the file mapping: reads find the save area, then the bundle; changes happen
// in the save area only.
#include "engine/builtins/FileSystemBuiltins.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/builtins/FileBuiltins.h"
#include "engine/io/FileFind.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/io/CsvReader.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/RunnerFiles.h"

extern char** environ;

namespace {

constexpr size_t kPathSize = 1024;      // a resolved name
constexpr size_t kLongPathSize = 2048;  // a resolved name to delete or rename
constexpr size_t kCopyBlock = 4096;

// The file search of file_find_first: one at a time.
FileFindList g_found;
bool g_searchActive = false;

// A text argument; null when it is missing (absent or undefined).
const char* TextArg(int argc, const ScriptValue* args, int n) {
    if (n >= argc || !args || args[n].Kind() == kKindUndefined) return nullptr;
    return Arg_GetString(args, n);
}

void SetText(ScriptValue& result, const char* text) { result.SetString(text ? text : ""); }

// The text, then frees it (a memory-manager block).
void SetOwnedText(ScriptValue& result, char* text) {
    SetText(result, text);
    MM_FREE(text);
}

// The path a name reads from when it exists as a file: the save area's, else
// the bundle's; "" when it is in neither.
void ExistingPath(char* path, size_t size, const char* name) {
    path[0] = '\0';
    if (LoadSave_SaveFileExists(name)) LoadSave_ResolveSavePath(path, size, name);
    else if (LoadSave_BundleFileExists(name)) LoadSave_ResolveBundlePath(path, size, name);
}

// ---------------------------------------------------------------------------
// Copies

// The source of a copy: an open file read in blocks, or a whole bundle read.
struct CopySource {
    int fd = -1;
    const char* data = nullptr;
    size_t left = 0;
};

long long ReadCopyBlock(void* context, void* data, size_t size) {
    CopySource* source = static_cast<CopySource*>(context);
    if (source->fd < 0) {
        const size_t n = source->left < size ? source->left : size;
        if (n > 0) std::memcpy(data, source->data, n);
        source->data += n;
        source->left -= n;
        return static_cast<long long>(n);
    }
    if (size > kCopyBlock) size = kCopyBlock;
    for (;;) {
        const ssize_t n = ::read(source->fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : n;
    }
}

// Opens a plain file for reading; a folder does not count as one.
int OpenPlainFile(const char* path) {
    if (!path || !*path) return -1;
    const int fd = SaveArea_Open(path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ---------------------------------------------------------------------------
// Processes

void PumpWhileWaiting() {
    ProcessMessages();
    timespec pause{0, 50 * 1000 * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void* ReapOne(void* argument) {
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// Children whose waiter thread could not be started: swept on every start.
constexpr int kLeftoverMax = 64;
pid_t g_leftovers[kLeftoverMax];
int g_leftoverCount = 0;

void SweepLeftovers() {
    for (int i = 0; i < g_leftoverCount;) {
        if (::waitpid(g_leftovers[i], nullptr, WNOHANG) == 0) {
            ++i;
            continue;
        }
        g_leftovers[i] = g_leftovers[--g_leftoverCount];
    }
}

// An unwaited child is reaped by a small thread blocked on that child alone:
// it is gone from the process table the moment it ends, with no signal
// handler to share with the rest of the runner and nothing to poll per frame.
void ReapLater(pid_t pid) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attributes, 64 * 1024);
        // The waiter takes no signals: they stay with the runner's threads.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        pthread_t thread;
        const int started =
            pthread_create(&thread, &attributes, ReapOne, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        pthread_attr_destroy(&attributes);
        if (started == 0) return;
    }
    if (g_leftoverCount < kLeftoverMax) g_leftovers[g_leftoverCount++] = pid;
}

bool Spawn(char* const* argv, bool wait, pid_t* outPid) {
    SweepLeftovers();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
    if (outPid) *outPid = pid;
    if (!wait) {
        ReapLater(pid);
        return true;
    }
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        PumpWhileWaiting();
    }
    return true;
}

// The command line's tokens as a null-ended array of memory-manager copies;
// null when there is none or one is too long.
char** SplitCommandLine(const char* commandLine) {
    char token[kCommandLineTokenMax + 1];
    int32_t count = 0, capacity = 0;
    char** argv = nullptr;
    bool failed = false;
    for (const char* p = commandLine; *p;) {
        bool refused = false;
        p = Runner_ReadCommandLineToken(p, token, &refused);
        if (!p) break;  // only blanks were left
        if (refused) {
            failed = true;
            break;
        }
        if (count + 2 > capacity) {
            capacity = capacity ? capacity * 2 : 8;
            argv = static_cast<char**>(MM_REALLOC(argv, sizeof(char*) * size_t(capacity)));
        }
        const size_t n = std::strlen(token) + 1;
        argv[count] = static_cast<char*>(MM_ALLOC(n, false));
        std::memcpy(argv[count], token, n);
        argv[++count] = nullptr;
    }
    if (failed || count == 0 || !argv[0][0]) {
        for (int32_t i = 0; i < count; ++i) MM_FREE(argv[i]);
        if (argv) MM_FREE(argv);
        return nullptr;
    }
    return argv;
}

void FreeArguments(char** argv) {
    for (char** a = argv; *a; ++a) MM_FREE(*a);
    MM_FREE(argv);
}

// ---------------------------------------------------------------------------
// File names

// The folder of filename_dir and filename_path: before the last separator,
// else the folder of the name where it exists; no trailing separator.
char* FolderOf(const char* name) {
    char* folder = File_GetPath(name);
    if (!*folder) {
        char path[kPathSize];
        ExistingPath(path, sizeof path, name);
        if (path[0]) {
            MM_FREE(folder);
            folder = File_GetPath(path);
        }
    }
    File_StripTrailingSeparator(folder);
    return folder;
}

}  // namespace

namespace fsbuiltins {

void F_FileExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    result.SetReal(name && (LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name)) ? 1.0 : 0.0);
}

// file_exists for names a player supplies: the file the readers would open
// (the save area's, else the bundle's), and only when no symbolic link leads
// to it below its area.
void F_FileExistsNoLink(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    char path[kPathSize];
    path[0] = 0;
    if (name) LoadSave_ResolveReadPath(path, sizeof path, name);
    result.SetReal(path[0] && Runner_IsFileWithoutLinks(path) ? 1.0 : 0.0);
}

void F_FileDelete(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    // Only what stands in the save area goes (a link there itself, never what
    // it points at); a name found only in the bundle gives 0.
    result.SetReal(name && LoadSave_DeleteSaveFile(name) ? 1.0 : 0.0);
}

void F_FileRename(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    const char* from = TextArg(argc, args, 0);
    const char* to = TextArg(argc, args, 1);
    if (!from || !to || !LoadSave_SaveFileExists(from)) return;
    char oldPath[kLongPathSize], newPath[kLongPathSize];
    LoadSave_ResolveSavePath(oldPath, sizeof oldPath, from);
    LoadSave_ResolveSavePath(newPath, sizeof newPath, to);
    if (!oldPath[0] || !newPath[0]) return;
    // Never over an existing file: that one would be lost.
    if (SaveArea_Rename(oldPath, newPath, RENAME_NOREPLACE)) result.SetReal(1.0);
}

void F_FileCopy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    const char* from = TextArg(argc, args, 0);
    const char* to = TextArg(argc, args, 1);
    if (!from || !to) return;
    char sourcePath[kPathSize];
    ExistingPath(sourcePath, sizeof sourcePath, from);
    CopySource source;
    char* whole = nullptr;
    source.fd = OpenPlainFile(sourcePath);
    if (source.fd < 0) {
        size_t length = 0;
        whole = LoadSave_ReadBundleFile(from, &length);
        if (!whole) {
            Console_Debug()->Output("Unable to open source file %s\n", from);
            return;
        }
        source.data = whole;
        source.left = length;
    }
    // The copy replaces the destination whole (its folders made), so a copy
    // of a file onto itself or a failure half-way loses nothing.
    const bool copied = LoadSave_StreamSaveFile(to, ReadCopyBlock, &source);
    if (source.fd >= 0) ::close(source.fd);
    MM_FREE(whole);
    if (!copied) {
        Console_Debug()->Output("Unable to open destination file %s\n", to);
        return;
    }
    result.SetReal(0.0);
}

void F_DirectoryExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    bool found = false;
    if (name) {
        char path[kPathSize];
        LoadSave_ResolveSavePath(path, sizeof path, name);
        found = path[0] && File_DirectoryExists(path);
        if (!found) {
            LoadSave_ResolveBundlePath(path, sizeof path, name);
            found = path[0] && File_DirectoryExists(path);
        }
    }
    result.SetReal(found ? 1.0 : 0.0);
}

void F_DirectoryCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    char path[kPathSize];
    path[0] = '\0';
    if (name) LoadSave_ResolveSavePath(path, sizeof path, name);
    result.SetReal(path[0] && File_CreateDirectoryTree(path) ? 1.0 : 0.0);
}

void F_DirectoryDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetUndefined();
    const char* name = TextArg(argc, args, 0);
    if (!name) return;
    char path[kPathSize];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (path[0]) File_DeleteDirectoryTree(path);
}

void F_FileFindFirst(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetText(result, "");
    FileSystemBuiltins_CloseSearch();
    const char* mask = TextArg(argc, args, 0);
    const int32_t attributes = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    if (!mask) return;
    char savePattern[kPathSize], bundlePattern[kPathSize];
    LoadSave_ResolveSavePath(savePattern, sizeof savePattern, mask);
    LoadSave_ResolveBundlePath(bundlePattern, sizeof bundlePattern, mask);
    FileFind_Collect(&g_found, savePattern, bundlePattern, attributes);
    if (g_found.count == 0) return;
    g_searchActive = true;
    g_found.position = 0;
    SetText(result, g_found.names[0]);
}

void F_FileFindNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetText(result, "");
    if (!g_searchActive || g_found.position >= g_found.count) return;
    ++g_found.position;
    if (g_found.position < g_found.count) SetText(result, g_found.names[g_found.position]);
}

void F_FileFindClose(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetUndefined();
    FileSystemBuiltins_CloseSearch();
}

void F_FileAttributes(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    char path[kPathSize];
    path[0] = '\0';
    if (name) ExistingPath(path, sizeof path, name);
    result.SetReal(path[0] ? File_GetAttributes(path) : 0);
}

void F_FilenameName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    if (!name) return SetText(result, "");
    SetOwnedText(result, File_GetName(name));
}

void F_FilenamePath(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    SetText(result, "");
    if (!name) {
        Error_Runtime("null string passed to filename_path");
        return;
    }
    char* folder = FolderOf(name);
    if (*folder) {
        // The folder as a prefix of a name in it: '/' is the separator here.
        const size_t n = std::strlen(folder);
        char* path = static_cast<char*>(MM_ALLOC(n + 2, false));
        std::memcpy(path, folder, n);
        path[n] = '/';
        path[n + 1] = '\0';
        SetOwnedText(result, path);
    }
    MM_FREE(folder);
}

void F_FilenameDir(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    SetText(result, "");
    if (!name) {
        Error_Runtime("null string passed to filename_dir");
        return;
    }
    SetOwnedText(result, FolderOf(name));
}

void F_FilenameDrive(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    // Names here have no drives; a name written with one keeps it ("C:").
    char drive[3] = {0, 0, 0};
    if (name && name[0] && name[1] == ':') {
        drive[0] = name[0];
        drive[1] = ':';
    }
    SetText(result, drive);
}

void F_FilenameExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    if (!name) return SetText(result, "");
    SetOwnedText(result, File_GetExtension(name));
}

void F_FilenameChangeExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    const char* extension = TextArg(argc, args, 1);
    if (!name) return SetText(result, "");
    if (!extension) extension = "";
    const char* dot = std::strrchr(name, '.');
    const size_t keep = dot ? size_t(dot - name) : std::strlen(name);
    // No dot: one is put in front of an extension that lacks it.
    const bool addDot = !dot && extension[0] && extension[0] != '.';
    const size_t n = keep + (addDot ? 1 : 0) + std::strlen(extension);
    char* changed = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::snprintf(changed, n + 1, "%.*s%s%s", static_cast<int>(keep), name, addDot ? "." : "", extension);
    SetOwnedText(result, changed);
}

void F_ExecuteProgram(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    const char* program = TextArg(argc, args, 0);
    const char* arguments = TextArg(argc, args, 1);
    const bool wait = argc > 2 && Arg_GetBool(args, 2);
    if (!program) program = "";
    if (!arguments) arguments = "";
    // The command line "%s %s", split as the runner splits its own.
    const size_t n = std::strlen(program) + 1 + std::strlen(arguments);
    char* commandLine = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::snprintf(commandLine, n + 1, "%s %s", program, arguments);
    const bool started = Process_Spawn(commandLine, wait, nullptr);
    MM_FREE(commandLine);
    if (!started) {
        Console_Debug()->Output("Cannot execute %s\n", program);
        return;
    }
    result.SetReal(0.0);
}

void F_ExecuteShell(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    const char* name = TextArg(argc, args, 0);
    if (!name || !*name) return;
    if (!Process_ShellOpen(name, nullptr)) {
        Console_Debug()->Output("Cannot execute %s\n", name);
        result.SetReal(-1.0);
    }
}

void F_EnvironmentGetVariable(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = TextArg(argc, args, 0);
    char* value = name ? Env_GetVariableUTF8(name) : nullptr;
    SetText(result, value);
    if (value) MM_FREE(value);
}

void F_ParameterCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(Runner_ArgumentCount());
}

void F_ParameterString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const double index = argc > 0 ? Arg_GetReal(args, 0) : -1.0;
    const char* text = nullptr;
    if (index >= 0.0 && index < static_cast<double>(Runner_ArgumentCount()))
        text = Runner_Argument(static_cast<int32_t>(index));
    SetText(result, text);
}

void F_LoadCsv(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (argc < 1 || !args || args[0].Kind() != kKindString) {
        Error_Report("load_csv - parameter should be a filename", false);
        return;
    }
    result.SetReal(CSV_Load(Arg_GetString(args, 0)));
}

void F_ZipUnzip(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    const char* archiveName = TextArg(argc, args, 0);
    const char* folderName = TextArg(argc, args, 1);
    if (!archiveName || !folderName) return;
    char archive[kPathSize], folder[kPathSize];
    ExistingPath(archive, sizeof archive, archiveName);
    if (!archive[0]) LoadSave_ResolveSavePath(archive, sizeof archive, archiveName);
    // An empty destination is the save area itself.
    LoadSave_ResolveSavePath(folder, sizeof folder, *folderName ? folderName : ".");
    if (!folder[0]) return;  // refused: the mapping has said so
    File_StripTrailingSeparator(folder);
    result.SetReal(static_cast<double>(Command_Unzip(archive, folder, 0, nullptr, 0)));
}

}  // namespace fsbuiltins

void FileSystemBuiltins_CloseSearch() {
    FileFind_ListClear(&g_found);
    g_searchActive = false;
}

bool Process_Spawn(const char* commandLine, bool wait, pid_t* pid) {
    if (!commandLine) return false;
    char** argv = SplitCommandLine(commandLine);
    if (!argv) return false;
    const bool started = Spawn(argv, wait, pid);
    FreeArguments(argv);
    return started;
}

bool Process_ShellOpen(const char* name, pid_t* pid) {
    if (!name || !*name) return false;
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(name), nullptr};
    return Spawn(argv, false, pid);
}

void FileRows_System() {
    using namespace fsbuiltins;
    static const BuiltinRow kRows[] = {
        {"file_exists", F_FileExists, 1},
        {"file_exists_nolink", F_FileExistsNoLink, 1},
        {"file_delete", F_FileDelete, 1},
        {"file_rename", F_FileRename, 2},
        {"file_copy", F_FileCopy, 2},
        {"directory_exists", F_DirectoryExists, 1},
        {"directory_create", F_DirectoryCreate, 1},
        {"directory_destroy", F_DirectoryDestroy, 1},
        {"file_find_first", F_FileFindFirst, 2},
        {"file_find_next", F_FileFindNext, 0},
        {"file_find_close", F_FileFindClose, 0},
        {"file_attributes", F_FileAttributes, 2},
        {"filename_name", F_FilenameName, 1},
        {"filename_path", F_FilenamePath, 1},
        {"filename_dir", F_FilenameDir, 1},
        {"filename_drive", F_FilenameDrive, 1},
        {"filename_ext", F_FilenameExt, 1},
        {"filename_change_ext", F_FilenameChangeExt, 2},
        {"execute_program", F_ExecuteProgram, 3},
        {"execute_shell", F_ExecuteShell, 2},
        {"environment_get_variable", F_EnvironmentGetVariable, 1},
        {"parameter_count", F_ParameterCount, 0},
        {"parameter_string", F_ParameterString, 1},
        {"load_csv", F_LoadCsv, 1},
        {"zip_unzip", F_ZipUnzip, 2},
    };
    Function_AddRows(kRows);
}
