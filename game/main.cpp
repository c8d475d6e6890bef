// The game's executable. Until the runner can start a game, it shows that the
// engine's core is alive: the allocator and the script values.
#include <cstdio>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr const char* kVersion = "0.1.0";

void PrintValue(const char* name, ScriptValue& v) {
    if (v.Kind() == kKindString) {
        std::printf("  %s = \"%s\" (%s, references: %d)\n", name, v.GetStringText(), ScriptValue_KindName(v), v.str->refCount);
    } else if (v.Kind() == kKindArray) {
        std::printf("  %s = array of %d rows (references: %d)\n", name, v.arr->rowCount, v.arr->refCount);
    } else {
        std::printf("  %s = %g (%s)\n", name, v.real, ScriptValue_KindName(v));
    }
}

int Demo() {
    MemoryManager::Init();
    ScriptValue a, b, grid, copy;
    a.InitUnset();
    b.InitUnset();
    grid.InitUnset();
    copy.InitUnset();

    std::printf("Strings are shared on assignment:\n");
    a.SetString("quack");
    b.Assign(a);
    PrintValue("a", a);
    PrintValue("b", b);

    std::printf("Arrays are copied when a second holder writes:\n");
    ScriptValue seven;
    seven.InitUnset();
    seven.SetReal(7);
    grid.SetVariable(seven, ArrayIndex_Pack(2, 5));
    copy.Assign(grid);
    PrintValue("grid", grid);
    copy.SetVariable(a, ArrayIndex_Pack(0, 0));
    PrintValue("grid", grid);
    PrintValue("copy", copy);
    ScriptValue* cell = grid.ArrayElement(ArrayIndex_Pack(2, 5));
    std::printf("  grid[2][5] = %g, grid[2][4] = %g\n", cell->real, grid.ArrayElement(ArrayIndex_Pack(2, 4))->real);

    a.Free();
    b.Free();
    grid.Free();
    copy.Free();
    MemoryManager::DumpTotal();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
            std::printf("runner %s\n", kVersion);
            return 0;
        }
    }
    std::printf("runner %s: no game loader yet; showing the value runtime\n", kVersion);
    return Demo();
}
