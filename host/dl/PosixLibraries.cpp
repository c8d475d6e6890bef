// Extension libraries opened, looked into and closed through dlopen.
#include "host/dl/PosixLibraries.h"

#include <dlfcn.h>

#include <cstdio>

namespace {
thread_local char t_lastError[512] = "";

void KeepError() {
    const char* e = ::dlerror();
    std::snprintf(t_lastError, sizeof t_lastError, "%s", e ? e : "");
}
}  // namespace

void* PosixLibraries::Open(const char* path) {
    if (!path || path[0] != '/') {
        // Only absolute paths: a bare name would walk the loader's search path.
        std::snprintf(t_lastError, sizeof t_lastError, "not an absolute path");
        return nullptr;
    }
    // Every symbol resolved now, so a missing one fails here rather than mid-call;
    // local, so two libraries never see each other's names.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) KeepError();
    return handle;
}

void* PosixLibraries::Symbol(void* handle, const char* name) {
    if (!handle || !name) return nullptr;
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (!address) KeepError();
    return address;
}

void PosixLibraries::Close(void* handle) {
    if (handle && ::dlclose(handle) != 0) KeepError();
}

const char* PosixLibraries::LastError() { return t_lastError; }
