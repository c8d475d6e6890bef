// The runner's file services: io's ini reader reaches the built-ins' mapped
// texts from here, with the CSV reader's file source and the secure maps'
// services (SecureMapServices.cpp).
#include "engine/runner/FileServices.h"

#include "engine/builtins/IniBuiltins.h"
#include "engine/function/DsMap.h"
#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/CsvReader.h"
#include "engine/runner/SecureMapServices.h"

namespace {

// A game's CSV files, like its other files: the save area first, then its own folder.
const CsvFileSource kCsvSource{
    LoadSave_SaveFileExists,
    LoadSave_ReadSaveFile,
    LoadSave_BundleFileExists,
    LoadSave_ReadBundleFile,
};

}  // namespace

void Runner_InstallFileServices() {
    IniFile::SetTextReader(Ini_ReadMappedText);
    CSV_SetFileSource(&kCsvSource);
    Runner_InstallSecureMapServices();
}

void Runner_RemoveFileServices() {
    IniFile::SetTextReader(nullptr);
    CSV_SetFileSource(nullptr);
    DsMap_SetSecureServices(nullptr);
}
