// Texture groups and embedded images read from writer-made files: their
// lists, the page-to-texture translation, the finders, the version rules and
// corrupt offsets and counts.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/datafile/DataReader.h"
#include "engine/datafile/TextureGroupChunks.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteTextureGroups.h"

namespace texture_groups_datafile {

using dftest::LoadTest;

// Page n becomes texture 40 + n, so translated ids differ from page numbers.
int32_t g_made = 0;
int32_t CreateTexture(const uint8_t*, uint64_t, int32_t, uint32_t) { return 40 + g_made++; }

class TextureGroupFileTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        g_made = 0;
        TextureGroups_RegisterChunks();
        Texture_SetHooks(CreateTexture, nullptr, TextureGroup_MapTextureIds);
    }
    void TearDown() override {
        EXPECT_EQ(Texture_SetGroupNameHook(nullptr), &TextureGroup_NameOfTexture);
        TextureGroup_FreeAll();
        EmbeddedImage_FreeAll();
        TextureGroup_SetAtlasSource(nullptr);
        DataFile_RegisterChunk("TGIN", nullptr);
        DataFile_RegisterChunk("EMBI", nullptr);
        LoadTest::TearDown();
    }

    // Three pages and two regions on them.
    static GameDescription WithPages() {
        GameDescription d;
        for (const char* name : {"p0", "p1", "p2"}) d.texturePages.push_back({name, 0, 0, dftest::MakePng(2, 2, 0xff)});
        TextureRegionDesc a;
        a.name = "ra";
        a.x = 1, a.y = 2, a.width = 3, a.height = 4, a.targetWidth = 3, a.targetHeight = 4;
        a.fullWidth = 5, a.fullHeight = 6, a.page = "p2";
        TextureRegionDesc b = a;
        b.name = "rb", b.x = 7, b.page = "p0";
        d.textureRegions = {a, b};
        return d;
    }

    // The file with the 32-bit word at `at` set to value fails to load, and
    // the console has the message.
    static void ExpectPatchFails(const std::vector<uint8_t>& good, size_t at, uint32_t value,
                                 const std::string& message) {
        dftest::g_console.clear();
        auto bytes = good;
        dftest::Put32(bytes, at, value);
        EXPECT_FALSE(Load(bytes));
        EXPECT_TRUE(ConsoleHas(message)) << dftest::g_console;
    }
};

std::vector<int32_t> Textures(const TextureGroup* g) { return {g->textures, g->textures + g->textureCount}; }
std::vector<int32_t> Ids(const uint8_t* list, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(TextureGroup_ListId(list, i));
    return out;
}

TEST_F(TextureGroupFileTest, GroupsKeepTheirListsAndPagesBecomeTheirTextures) {
    GameDescription d = WithPages();
    TextureGroupDesc g1;
    g1.name = "Default";
    g1.textures = {"p2", "p0"};
    g1.textureIds = {3, 9, -1};  // past the pages, and negative: kept as written
    g1.sprites = {4, 5};
    g1.fonts = {1};
    g1.tilesets = {6, 7, 8};
    TextureGroupDesc g2;
    g2.name = "Level";
    g2.textures = {"p1"};
    d.extraChunks.push_back(TextureGroupsChunk({g1, g2}));
    ASSERT_TRUE(Load(Write(d))) << dftest::g_console;

    ASSERT_EQ(TextureGroup_Count(), 2);
    const TextureGroup* a = TextureGroup_Get(0);
    EXPECT_STREQ(a->name, "Default");
    EXPECT_EQ(Textures(a), (std::vector<int32_t>{42, 40, 3, 9, -1}));
    EXPECT_EQ(a->fileTextureCount, 5);
    EXPECT_EQ(Ids(a->sprites, a->spriteCount), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(a->skeletonCount, 0);
    EXPECT_EQ(Ids(a->fonts, a->fontCount), (std::vector<int32_t>{1}));
    EXPECT_EQ(Ids(a->tilesets, a->tilesetCount), (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(Textures(TextureGroup_Get(1)), (std::vector<int32_t>{41}));
    EXPECT_EQ(TextureGroup_Get(2), nullptr);
    EXPECT_EQ(TextureGroup_Get(-1), nullptr);

    // The translation starts from the file's ids, so running it again changes nothing.
    TextureGroup_MapTextureIds();
    EXPECT_EQ(Textures(a), (std::vector<int32_t>{42, 40, 3, 9, -1}));
}

TEST_F(TextureGroupFileTest, FindersMatchNamesExactlyAndTexturesByTheirSlot) {
    GameDescription d = WithPages();
    TextureGroupDesc unnamed;
    unnamed.textures = {"p0"};
    TextureGroupDesc a;
    a.name = "Menu";
    a.textures = {"p0", "p1"};
    TextureGroupDesc b;
    b.name = "Menus";
    b.textures = {"p2"};
    d.extraChunks.push_back(TextureGroupsChunk({unnamed, a, b}));
    ASSERT_TRUE(Load(Write(d)));

    EXPECT_EQ(TextureGroup_FindByName("Menu"), TextureGroup_Get(1));
    EXPECT_EQ(TextureGroup_FindByName("Menus"), TextureGroup_Get(2));
    EXPECT_EQ(TextureGroup_FindByName("menu"), nullptr);
    EXPECT_EQ(TextureGroup_FindByName("Men"), nullptr);
    EXPECT_EQ(TextureGroup_FindByName(nullptr), nullptr);
    EXPECT_EQ(TextureGroup_Get(0)->name, nullptr);

    EXPECT_EQ(TextureGroup_FindByTexture(40), TextureGroup_Get(0));  // the first group holding it
    EXPECT_EQ(TextureGroup_FindByTexture(41), TextureGroup_Get(1));
    EXPECT_EQ(TextureGroup_FindByTexture(42), TextureGroup_Get(2));
    EXPECT_EQ(TextureGroup_FindByTexture(0), nullptr);  // page 0's number is no longer in any list
    EXPECT_STREQ(TextureGroup_NameOfTexture(42), "Menus");
    EXPECT_STREQ(TextureGroup_NameOfTexture(40), "");
    EXPECT_EQ(TextureGroup_NameOfTexture(7), nullptr);
}

int32_t AtlasCount(int32_t sprite) { return sprite == 3 ? 2 : sprite == 4 ? -5 : 1; }
int32_t AtlasSlot(int32_t sprite, int32_t page) { return 100 * sprite + page; }

TEST_F(TextureGroupFileTest, SkeletonSpritesAddTheirAtlasPagesAfterTheFileIds) {
    const SkeletonAtlasSource source{AtlasCount, AtlasSlot};
    TextureGroup_SetAtlasSource(&source);
    GameDescription d = WithPages();
    TextureGroupDesc g;
    g.name = "Spine";
    g.textures = {"p1"};
    g.skeletonSprites = {3, 4, 7};
    d.extraChunks.push_back(TextureGroupsChunk({g}));
    ASSERT_TRUE(Load(Write(d)));
    const TextureGroup* group = TextureGroup_Get(0);
    // Sprite 4 reports no pages; the atlas ids are slots already and are not translated.
    EXPECT_EQ(Textures(group), (std::vector<int32_t>{41, 300, 301, 700}));
    EXPECT_EQ(group->fileTextureCount, 1);
    EXPECT_EQ(Ids(group->skeletons, group->skeletonCount), (std::vector<int32_t>{3, 4, 7}));
}

TEST_F(TextureGroupFileTest, VersionsAboveOneFailTheLoad) {
    const struct {
        uint32_t version;
        bool loads;
    } cases[] = {{0, true}, {1, true}, {2, false}, {0x80000000u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        dftest::g_console.clear();
        GameDescription d = WithPages();
        TextureGroupDesc g;
        g.name = "G";
        g.textures = {"p0"};
        d.extraChunks.push_back(TextureGroupsChunk({g}, c.version));
        EXPECT_EQ(Load(Write(d)), c.loads);
        EXPECT_EQ(TextureGroup_Count(), c.loads ? 1 : 0);
        if (!c.loads) {
            EXPECT_TRUE(ConsoleHas("Data file chunk TGIN: texture group version " + std::to_string(c.version) +
                                   " is not supported\n"))
                << dftest::g_console;
        }
    }
}

TEST_F(TextureGroupFileTest, ANewPassOrReleasingTheFileDropsTheGroups) {
    GameDescription d = WithPages();
    TextureGroupDesc g;
    g.name = "G";
    d.extraChunks.push_back(TextureGroupsChunk({g}));
    d.extraChunks.push_back(EmbeddedImagesChunk({{"img", "ra"}}));
    ASSERT_TRUE(Load(Write(d)));
    ASSERT_EQ(TextureGroup_Count(), 1);
    ASSERT_EQ(EmbeddedImage_Count(), 1);
    ASSERT_TRUE(Load(Write(WithPages())));
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EXPECT_EQ(TextureGroup_FindByName("G"), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("img", false), nullptr);

    // Their names and entries live in the file image: they go when it does.
    ASSERT_TRUE(Load(Write(d)));
    ASSERT_EQ(TextureGroup_Count(), 1);
    GameData_Release();
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EXPECT_EQ(TextureGroup_NameOfTexture(0), nullptr);
}

// Corrupt texture group chunks: every offset and count is checked against the file or the chunk.
TEST_F(TextureGroupFileTest, CorruptGroupOffsetsAndCountsFailWithTheirCause) {
    GameDescription d = WithPages();
    TextureGroupDesc g;
    g.name = "G";
    g.textures = {"p0", "p1"};
    g.sprites = {1};
    d.extraChunks.push_back(TextureGroupsChunk({g}));
    const auto good = Write(d);
    uint32_t length = 0;
    const size_t tgin = dftest::ChunkData(good, "TGIN", &length);
    ASSERT_NE(tgin, 0u);
    const uint32_t record = dftest::Get32(good, tgin + 8);
    const uint32_t fileSize = uint32_t(good.size());
    const uint32_t textureList = dftest::Get32(good, record + 4);

    const uint32_t tooMany = (length - 8) / 4 + 1;
    const std::string tooManyText =
        std::to_string(tooMany) + " texture groups do not fit in a chunk of " + std::to_string(length) + " bytes";
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        std::string message;
    } cases[] = {
        {"count", tgin + 4, tooMany, tooManyText},
        {"huge count", tgin + 4, 0xFFFFFFFFu, "4294967295 texture groups do not fit"},
        {"record", tgin + 8, fileSize - 20, "group 0: record at offset "},
        {"name", record, fileSize, "group 0: name at offset "},
        {"texture list", record + 4, fileSize - 2, "group 0: texture list at offset "},
        {"texture count", textureList, 0x40000000u, "group 0: texture list at offset "},
        {"font list", record + 16, 0xFFFFFFF0u, "group 0: font list at offset "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPatchFails(good, c.at, c.value, "Data file chunk TGIN: " + c.message);
        EXPECT_EQ(TextureGroup_Count(), 0);
    }
    // A name running to the end of the file without a terminator.
    auto bytes = good;
    bytes.back() = 'x';
    dftest::Put32(bytes, record, fileSize - 1);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("has no terminator before the end of the file")) << dftest::g_console;

    // A chunk too short for its own header.
    GameDescription shortChunk = WithPages();
    shortChunk.rawChunks.push_back({"TGIN", {1, 0, 0, 0}});
    EXPECT_FALSE(Load(Write(shortChunk)));
    EXPECT_TRUE(ConsoleHas("Data file chunk TGIN: the chunk is 4 bytes, too short for its version and count"));
}

TEST_F(TextureGroupFileTest, EmbeddedImagesFindTheirPageEntryByNameOrPart) {
    GameDescription d = WithPages();
    d.extraChunks.push_back(
        EmbeddedImagesChunk({{"smoke_big", "ra"}, {"spark", "rb"}, {std::nullopt, "ra"}, {"nothing", ""}}));
    ASSERT_TRUE(Load(Write(d))) << dftest::g_console;
    ASSERT_EQ(EmbeddedImage_Count(), 4);

    TexturePageEntry* smoke = EmbeddedImage_Find("smoke_big", false);
    ASSERT_NE(smoke, nullptr);
    TexturePageEntry e;
    std::memcpy(&e, smoke, sizeof e);
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.width, 3);
    EXPECT_EQ(e.fullHeight, 6);
    EXPECT_EQ(e.texture, 42);  // the entry in the file, its page number rewritten to the texture of page 2
    TexturePageEntry* spark = EmbeddedImage_Find("spark", false);
    ASSERT_NE(spark, nullptr);
    std::memcpy(&e, spark, sizeof e);
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.texture, 40);

    EXPECT_EQ(EmbeddedImage_Find("smoke", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("smoke", true), smoke);
    EXPECT_EQ(EmbeddedImage_Find("ar", true), spark);
    EXPECT_EQ(EmbeddedImage_Find("", true), smoke);  // the first one with a name
    EXPECT_EQ(EmbeddedImage_Find("nothing", false), nullptr);  // named, without an entry
    EXPECT_EQ(EmbeddedImage_Get(2)->name, nullptr);
    EXPECT_EQ(EmbeddedImage_Get(2)->entry, smoke);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
}

TEST_F(TextureGroupFileTest, EmbeddedImagesOtherThanVersionOneOrCorruptFailTheLoad) {
    for (uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        dftest::g_console.clear();
        GameDescription d = WithPages();
        d.extraChunks.push_back(EmbeddedImagesChunk({{"a", "ra"}}, version));
        EXPECT_FALSE(Load(Write(d)));
        EXPECT_TRUE(ConsoleHas("Data file chunk EMBI: embedded image version " + std::to_string(version) +
                               " is not supported\n"))
            << dftest::g_console;
    }

    GameDescription d = WithPages();
    d.extraChunks.push_back(EmbeddedImagesChunk({{"a", "ra"}, {"b", "rb"}}));
    const auto good = Write(d);
    const size_t embi = dftest::ChunkData(good, "EMBI");
    const uint32_t fileSize = uint32_t(good.size());
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"count", embi + 4, 3, "3 embedded images do not fit in a chunk of 24 bytes"},
        {"entry", embi + 20, fileSize - 21, "embedded image 1: page entry at offset "},
        {"name", embi + 8, fileSize + 4, "embedded image 0: name at offset "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPatchFails(good, c.at, c.value, std::string("Data file chunk EMBI: ") + c.message);
        EXPECT_EQ(EmbeddedImage_Count(), 0);
    }
    // The last byte that can hold an entry is fine.
    auto bytes = good;
    dftest::Put32(bytes, embi + 20, fileSize - 22);
    EXPECT_TRUE(Load(bytes)) << dftest::g_console;
}

}  // namespace texture_groups_datafile
