// Thin file operations on names as given (no mapping): existence tests,
// folders made and removed without following symbolic links, and the parts of
// a name. Names are UTF-8; '/' and '\' both count as separators when a name
// is split. New texts are memory-manager blocks the caller frees with MM_FREE.
// Below the save area's root no link is followed by any of them, the last
// part of a name included (SaveAreaWalk.h); elsewhere links count as what
// they point at unless said otherwise.
#pragma once

// True when the name exists and is neither a folder nor a device.
bool File_Exists(const char* name);
// True when the name is a folder (a link to one counts).
bool File_DirectoryExists(const char* name);
// Makes one folder; true on success.
bool File_CreateDirectory(const char* name);
// Makes a folder and its missing parents. A symbolic link on the way counts
// as in the way, never as a folder to go through; in the save area the
// folders above its root are taken as the system finds them. True when the
// folder is there at the end (the root, or a folder that already existed,
// included).
bool File_CreateDirectoryTree(const char* name);
// Makes the folder a file path lies in, with its missing parents: the path
// up to its last separator. A path without one makes nothing. True when that
// folder is there at the end (or there is none to make).
bool File_CreatePathDirectories(const char* path);
// Removes a folder with everything in it. Links inside are removed, never
// followed; a link given as the folder itself is refused. True when the
// folder is gone.
bool File_DeleteDirectoryTree(const char* name);

// Cuts one trailing separator in place from a text of two or more characters.
void File_StripTrailingSeparator(char* name);
// From the last "." to the end ("." included), the dot searched over the
// whole name; "" when there is none.
char* File_GetExtension(const char* name);
// After the last separator; the whole name when there is none.
char* File_GetName(const char* name);
// Before the last separator (not included); "" when there is none or it is
// the first character.
char* File_GetPath(const char* name);
// The process's current folder; "" when it cannot be read.
char* File_GetCurrentDirectory();
