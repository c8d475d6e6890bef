// The dynamic-library back-end over dlopen: the external function table
// opens only paths it has already checked to lie inside the game's folder.
#pragma once

#include "engine/system/DllCalls.h"

class PosixLibraries final : public IDynamicLibraries {
public:
    void* Open(const char* path) override;
    void* Symbol(void* handle, const char* name) override;
    void Close(void* handle) override;
    const char* LastError() override;
};
