// Corrupt resource chunks: every count, offset and code index the resource
// loaders read is checked; a bad one fails the load with a console line that
// names the chunk and the problem, and nothing is read outside the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/datafile/ResourceTestSupport.h"

namespace resources_corrupt {

using dftest::ChunkData;
using dftest::g_console;
using dftest::Get32;
using dftest::Put32;
using Bytes = std::vector<uint8_t>;

// Writes small data files in memory, damages one field in each and expects the load to fail with a
// console line that names the chunk and the fault. The builders make a minimal record that has the
// part to be damaged; Entry follows the chunk's offset list to that record, and the patches add
// field offsets from there. Cases without a patch pass a bad code index through the writer
// instead. The last test loads the same kinds of file undamaged, which ties the failures to the
// damage.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// File offset of entry i of the resource list that starts the chunk.
size_t Entry(const Bytes& b, const char* tag, uint32_t i = 0) {
    const size_t data = ChunkData(b, tag);
    EXPECT_NE(data, 0u) << tag;
    // The list is a 32-bit count followed by one 32-bit file offset per entry, so the offset of
    // entry 0 is read at data + 4 and that of entry 2 at data + 12.
    return Get32(b, data + 4 + 4 * size_t(i));
}

// Gives the object one event of type 3, the list that the patches walk to, and as many shape
// points as asked for, so that a point count exists to be damaged.
ResourceSections OneObject(int32_t codeIndex, size_t points) {
    ResourceSections s;
    ObjectDesc o;
    o.name = "o_thing";
    // An index reference skips the lookup by name, which is how a number such as 99 gets past the
    // writer and reaches the loader.
    o.events = {{3, 0, "", ResourceRef::Index(codeIndex)}};
    for (size_t i = 0; i < points; ++i) o.shapePoints.push_back({1.0f, 2.0f});
    s.objects = {o};
    return s;
}

// The frames name no texture region, so the description needs none; the record still has a frame
// count and one entry offset per frame.
ResourceSections OneSprite(uint32_t frames) {
    ResourceSections s;
    SpriteDesc sp;
    sp.name = "spr";
    sp.frames.assign(frames, "");
    s.sprites = {sp};
    return s;
}

ResourceSections OnePath() {
    ResourceSections s;
    PathDesc p;
    p.name = "path";
    p.points = {{1, 2, 3}};
    s.paths = {p};
    return s;
}

// The glyph has no kerning pairs, so the kerning case only has to raise its pair count to make the
// list run past the end of the file.
ResourceSections OneFont() {
    ResourceSections s;
    FontDesc f;
    f.name = "fnt";
    FontGlyphDesc g;
    g.character = 'A';
    f.glyphs = {g};
    s.fonts = {f};
    return s;
}

// Two moments are needed because the order fault lies between neighbours: setting the second time
// from 2 to 1 makes it equal to the first, and equal times are refused too.
ResourceSections OneTimeLine() {
    ResourceSections s;
    TimeLineDesc t;
    t.name = "tl";
    t.moments = {{1, "code1"}, {2, "code2"}};
    s.timeLines = {t};
    return s;
}

// The instance names an object, so the object list must be written along with the room. A code
// index of -1 means no code, which lets a case put its bad index in one of the two places alone.
ResourceSections OneRoom(int32_t roomCode, int32_t instanceCode) {
    ResourceSections s;
    ObjectDesc o;
    o.name = "o_thing";
    s.objects = {o};
    RoomDesc r;
    r.name = "rm";
    r.creationCode = ResourceRef::Index(roomCode);
    RoomInstanceDesc in;
    in.object = "o_thing";
    in.creationCode = ResourceRef::Index(instanceCode);
    r.instances = {in};
    s.rooms = {r};
    return s;
}

// One tile with one frame needs exactly one tile id; the loader works out the length of the id
// list from these two counts.
ResourceSections OneBackground() {
    ResourceSections s;
    BackgroundDesc b;
    b.name = "bg";
    b.entryVersion = 2;
    b.framesPerTile = 1;
    b.tileCount = 1;
    b.tileIds = {0};
    s.backgrounds = {b};
    return s;
}

ResourceSections OneScript(int32_t codeIndex) {
    ResourceSections s;
    ScriptDesc sc;
    sc.name = "scr";
    sc.code = ResourceRef::Index(codeIndex);
    s.scripts = {sc};
    return s;
}

// One fault: the resources to write, the damage to do and the text to expect. The sections are
// built by a function, so each case starts from a fresh description.
struct CorruptCase {
    const char* name;
    const char* chunk;
    std::function<ResourceSections()> sections;
    std::function<void(Bytes&)> patch;  // may be empty: the writer's raw values are the fault
    const char* expected;               // a fragment of the console line
};

class CorruptResources : public dftest::ResourceLoadTest {};

TEST_F(CorruptResources, EveryFaultFailsTheLoadNamingChunkAndProblem) {
    const std::vector<CorruptCase> cases = {
        {"object list longer than the chunk", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) { Put32(b, ChunkData(b, "OBJT"), 0x40000000); }, "object list"},
        {"object entry outside the file", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) { Put32(b, ChunkData(b, "OBJT") + 4, uint32_t(b.size()) + 100); }, "outside the file"},
        {"object name outside the file", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) { Put32(b, Entry(b, "OBJT"), 0xFFFFFF00u); }, "object name"},
        {"event code index beyond the code table", "OBJT", [] { return OneObject(99, 0); }, nullptr,
         "code index 99 is not below the code count 16"},
        {"negative event code index", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) {
             // The word at +80 counts the event types and is followed by one list offset per type,
             // so the list for type 3 is read 4 + 12 bytes further on.
             const size_t types = Entry(b, "OBJT") + 80;
             const size_t stepList = Get32(b, types + 4 + 4 * 3);
             // An event list starts with its count as well, so the first event's offset is at +4.
             // In the event record, +8 holds the offset of the first action.
             const size_t event = Get32(b, stepList + 4);
             const size_t action = Get32(b, event + 8);
             Put32(b, action + 32, uint32_t(-7));
         },
         "code index -7 is not below"},
        {"negative shape point count", "OBJT", [] { return OneObject(1, 1); },
         [](Bytes& b) { Put32(b, Entry(b, "OBJT") + 64, 0xFFFFFFFFu); }, "shape point count -1 is negative"},
        {"shape points beyond the file", "OBJT", [] { return OneObject(1, 1); },
         [](Bytes& b) { Put32(b, Entry(b, "OBJT") + 64, 0x10000000u); }, "object shape points"},
        {"event table longer than the file", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) { Put32(b, Entry(b, "OBJT") + 80, 0x7FFFFFFFu); }, "object event table"},
        {"event action list outside the file", "OBJT", [] { return OneObject(1, 0); },
         [](Bytes& b) {
             // The same walk as for the negative code index, but it stops at the event, whose
             // action count is the field to damage. 0x20000000 offsets of 4 bytes each would take
             // 2 GiB.
             const size_t types = Entry(b, "OBJT") + 80;
             const size_t stepList = Get32(b, types + 4 + 4 * 3);
             const size_t event = Get32(b, stepList + 4);
             Put32(b, event + 4, 0x20000000u);  // action count
         },
         "event action list"},
        {"script code index beyond the code table", "SCPT", [] { return OneScript(40); }, nullptr,
         "script code: code index 40"},
        {"sprite frames beyond the file", "SPRT", [] { return OneSprite(1); },
         [](Bytes& b) { Put32(b, Entry(b, "SPRT") + 56, 0x3FFFFFFFu); }, "sprite frame entries"},
        {"negative sprite frame count", "SPRT", [] { return OneSprite(1); },
         [](Bytes& b) { Put32(b, Entry(b, "SPRT") + 56, uint32_t(-5)); }, "frame count -5 is negative"},
        {"sprite frame entry outside the file", "SPRT", [] { return OneSprite(1); },
         [](Bytes& b) { Put32(b, Entry(b, "SPRT") + 60, uint32_t(b.size()) - 10); }, "sprite frame entry"},
        {"sprite masks beyond the file", "SPRT", [] { return OneSprite(1); },
         [](Bytes& b) { Put32(b, Entry(b, "SPRT") + 64, 0x01000000u); }, "sprite masks"},
        {"path points beyond the file", "PATH", OnePath,
         [](Bytes& b) { Put32(b, Entry(b, "PATH") + 16, 0x20000000u); }, "path points"},
        {"negative path point count", "PATH", OnePath,
         [](Bytes& b) { Put32(b, Entry(b, "PATH") + 16, uint32_t(-2)); }, "point count -2 is negative"},
        {"font glyph outside the file", "FONT", OneFont,
         [](Bytes& b) { Put32(b, Entry(b, "FONT") + 48, uint32_t(b.size()) - 4); }, "font glyph"},
        {"font glyph offset 0", "FONT", OneFont, [](Bytes& b) { Put32(b, Entry(b, "FONT") + 48, 0); },
         "font glyph 0: no record"},
        {"font kerning beyond the file", "FONT", OneFont,
         [](Bytes& b) { Put16(b, Get32(b, Entry(b, "FONT") + 48) + 14, 0xFFFF); }, "font glyph kerning"},
        {"time line moments out of order", "TMLN", OneTimeLine,
         [](Bytes& b) { Put32(b, Entry(b, "TMLN") + 16, 1); }, "time 1 does not follow 1"},
        {"time line moments beyond the file", "TMLN", OneTimeLine,
         [](Bytes& b) { Put32(b, Entry(b, "TMLN") + 4, 0x40000000u); }, "time line moments"},
        {"room instances beyond the file", "ROOM", [] { return OneRoom(-1, -1); },
         [](Bytes& b) { Put32(b, Get32(b, Entry(b, "ROOM") + 48), 0x30000000u); }, "room instances"},
        {"room instance record outside the file", "ROOM", [] { return OneRoom(-1, -1); },
         [](Bytes& b) { Put32(b, Get32(b, Entry(b, "ROOM") + 48) + 4, uint32_t(b.size()) - 8); }, "room instances"},
        {"room creation code beyond the code table", "ROOM", [] { return OneRoom(77, -1); }, nullptr,
         "room creation code: code index 77"},
        {"room instance code beyond the code table", "ROOM", [] { return OneRoom(-1, 50); }, nullptr,
         "room instance creation code: code index 50"},
        {"background tile ids overflow", "BGND", OneBackground,
         [](Bytes& b) {
             // Both factors of the tile id count are set to 2147483647. Multiplied in 32 bits they
             // wrap round to 1, which would pass for a valid list of one id, so the check must use
             // a wider product.
             Put32(b, Entry(b, "BGND") + 44, 0x7FFFFFFFu);
             Put32(b, Entry(b, "BGND") + 48, 0x7FFFFFFFu);
         },
         "background tile ids"},
        {"background page entry outside the file", "BGND", OneBackground,
         [](Bytes& b) { Put32(b, Entry(b, "BGND") + 16, uint32_t(b.size()) - 4); }, "background page entry"},
    };

    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the tables first, so that nothing a failed load may have left behind takes part
        // in the next case.
        FreeTables();
        // The console text gathers across loads; without this an earlier case's line could satisfy
        // the searches below.
        g_console.clear();
        GameDescription d = Describe(c.sections());
        DataWriter w;
        Bytes bytes;
        // Raw code indices are written as they stand; the writer checks names only.
        ASSERT_TRUE(WriteGameData(d, w) && w.Finish(&bytes)) << w.ErrorText();
        // A case given nullptr holds an empty function, and calling that would throw.
        if (c.patch) c.patch(bytes);
        EXPECT_FALSE(LoadResources(bytes));
        const std::string line = std::string("Data file chunk ") + c.chunk + ": ";
        // The chunk prefix and the fault are searched for separately, so the wording between them
        // is free to change.
        EXPECT_NE(g_console.find(line), std::string::npos) << g_console;
        EXPECT_NE(g_console.find(c.expected), std::string::npos) << g_console;
    }
}

TEST_F(CorruptResources, TheSameFilesLoadWhenUntouched) {
    // The faults above come from the patches and raw values, not from the files themselves.
    const std::vector<std::function<ResourceSections()>> files = {
        [] { return OneObject(1, 1); }, [] { return OneSprite(1); }, OnePath, OneFont, OneTimeLine,
        [] { return OneRoom(3, 4); }, OneBackground, [] { return OneScript(2); }};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        FreeTables();
        // The code indices used here, 1 to 4, lie below the code count of 16 that the messages
        // above quote.
        EXPECT_TRUE(LoadResources(Write(Describe(files[i]())))) << g_console;
    }
}

}  // namespace resources_corrupt
