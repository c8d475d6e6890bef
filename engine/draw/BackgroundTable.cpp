// The background table and its run-time operations.
#include "engine/draw/BackgroundTable.h"

#include <cstdio>
#include <cstring>

#include "engine/code/ResourceTable.h"

namespace {

ResourceTable<BackgroundImage> g_backgrounds("background");

}  // namespace

bool Background_Reset(int32_t count) {
    g_backgrounds.FreeAll();
    return g_backgrounds.SetCount(count);
}
void Background_Put(int32_t index, BackgroundImage* background, const char* name) {
    g_backgrounds.Set(index, background, name);
}
BackgroundImage* Background_Get(int32_t index) { return g_backgrounds.Get(index); }
bool Background_IsValid(int32_t index) { return g_backgrounds.IsValid(index); }
const char* Background_GetName(int32_t index) { return g_backgrounds.GetName(index); }
int32_t Background_FindIndex(const char* name) { return g_backgrounds.FindFirst(name); }
int32_t Background_Count() { return g_backgrounds.Count(); }
int32_t Background_New() { return g_backgrounds.Append(new BackgroundImage()); }
bool Background_Delete(int32_t index) { return g_backgrounds.Delete(index); }
void Background_FreeAll() { g_backgrounds.FreeAll(); }

// ---- run-time operations ----

namespace {

// URL loads need the HTTP client, which the engine does not have yet: such a
// name fails like a missing file.
bool IsUrl(const char* name) {
    return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

int32_t AddLoaded(const char* file, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    if (!file || IsUrl(file)) return -1;
    const int32_t index = g_backgrounds.Append(new BackgroundImage());
    if (index < 0) return -1;
    if (!g_backgrounds.Get(index)->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) {
        g_backgrounds.TakeBackLast();
        return -1;
    }
    return index;
}

}  // namespace

int32_t Background_Add(const char* file, bool transparent, bool smooth, bool preload) {
    return AddLoaded(file, transparent, smooth, preload, !transparent);
}

int32_t Background_AddAlpha(const char* file, bool preload) { return AddLoaded(file, true, false, preload, true); }

bool Background_LoadFromFileOrURL(int32_t index, const char* file, bool transparent, bool smooth, bool preload,
                                  bool keepAlpha) {
    if (index < 0 || index >= g_backgrounds.Count() || !file || IsUrl(file)) return false;
    BackgroundImage* b = g_backgrounds.Get(index);
    const bool made = !b;
    if (made) {
        b = new BackgroundImage();
        char name[48];
        std::snprintf(name, sizeof name, "__newbackground%d", index);
        g_backgrounds.Set(index, b, name);
    }
    if (b->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) return true;
    // A record made for the load goes again: the slot stays empty.
    if (made) g_backgrounds.Delete(index);
    return false;
}

bool Background_Assign(int32_t destination, int32_t source) {
    const BackgroundImage* from = g_backgrounds.Get(source);
    if (!from || destination < 0 || destination >= g_backgrounds.Count()) return false;
    if (destination == source) return true;
    BackgroundImage* to = g_backgrounds.Get(destination);
    if (!to) {
        to = new BackgroundImage();
        char name[48];
        std::snprintf(name, sizeof name, "__newbackground%d", destination);
        g_backgrounds.Set(destination, to, name);
    }
    to->Assign(*from);
    return true;
}

int32_t Background_Duplicate(int32_t index) {
    if (!g_backgrounds.Get(index)) return -1;
    const int32_t copy = g_backgrounds.Append(new BackgroundImage());
    if (copy < 0) return -1;
    // Appending may move the table's arrays, never the records.
    BackgroundImage* made = g_backgrounds.Get(copy);
    made->Assign(*g_backgrounds.Get(index));
    // A data-file image is read back so the copy has an image of its own.
    made->RestoreBitmap();
    return copy;
}
