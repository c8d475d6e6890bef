// Shared by the resource-chunk tests: a fixture that loads writer-made files
// with the resource loaders registered and a compiled function table bound,
// and frees every table afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/path/PathTable.h"
#include "engine/room/RoomTable.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteResources.h"

namespace dftest {

// Names of the compiled rows: "code0", "code1", ...
inline std::vector<std::string> CodeNames(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("code" + std::to_string(i));
    return names;
}

class ResourceLoadTest : public LoadTest {
protected:
    static constexpr int32_t kCodeRows = 16;

    void SetUp() override {
        LoadTest::SetUp();
        FreeTables();
        names_ = CodeNames(kCodeRows);
    }
    void TearDown() override {
        FreeTables();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        LoadTest::TearDown();
    }
    static void FreeTables() {
        Object_FreeAll();
        Script_FreeAll();
        Sprite_FreeAll();
        Background_FreeAll();
        Path_FreeAll();
        Font_Init();
        TimeLine_FreeAll();
        Room_ClearAll();
    }

    // A description of format version `format` whose code table has kCodeRows rows.
    GameDescription Describe(const ResourceSections& sections, uint8_t format = 17, uint32_t major = 2) {
        GameDescription d;
        d.header.formatVersion = format;
        d.header.majorVersion = major;
        d.codeNames = names_;
        AddResourceSections(d, sections);
        return d;
    }

    // Loads with the resource loaders registered and code bound to the rows.
    bool LoadResources(const std::vector<uint8_t>& bytes, int32_t codeCount = kCodeRows) {
        for (size_t i = 0; i < names_.size() && i < 64; ++i)
            g_rows[i] = ScriptTableEntry{names_[i].c_str(), nullptr, nullptr};
        Code_SetSource({CodeMode::kCompiled, g_rows, codeCount, codeCount, nullptr});
        Resources_RegisterChunks();
        return Load(bytes, codeCount);
    }

    std::vector<std::string> names_;
};

}  // namespace dftest
