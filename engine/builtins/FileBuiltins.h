// The file module's registrar and the blocks of names it adds: text and
// binary files, ini files, JSON, HTTP, and the file system, process and
// archive built-ins. Each block lives with the routines it registers.
#pragma once

// Empties the file tables, then adds the module's names block by block.
void Function_File_Init();

void FileRows_TextBinary();
void FileRows_Ini();
void FileRows_Json();
void FileRows_Http();
void FileRows_System();
