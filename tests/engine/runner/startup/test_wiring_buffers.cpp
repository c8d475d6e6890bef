// Buffers through the real start-up, headless: the game's own path (a
// language file loaded with buffer_load, read back whole as a string and
// deleted), typed writes and reads, vertex buffers made from a binary buffer
// and back, and a map kept in a buffer in the secure form. Every buffer is
// gone once the runner has shut down.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/BufferTable.h"

namespace wiring_buffers {

// Two small headless games exercise the buffer built-ins through the bound script names, one test
// for each game. A test places an object whose step event makes the calls, stores every result in
// the shared g_seen and ends the game; the expectations run after Run returns. Ref indexes g_refs,
// so Number and TextOf can call a built-in by its enumerator. SetUp resets the record and binds
// the names before a test builds its game.
enum Ref {
    kCreate,
    kWrite,
    kRead,
    kSeek,
    kTell,
    kLoad,
    kDelete,
    kExists,
    kGetSize,
    kPeek,
    kFormatBegin,
    kFormatAddPosition,
    kFormatEnd,
    kVertexFromBuffer,
    kVertexCount,
    kFromVertexBuffer,
    kMapCreate,
    kMapAdd,
    kMapFind,
    kSecureSaveBuffer,
    kSecureLoadBuffer,
    kRefCount
};
// The rows must stay in the order of Ref, since an enumerator is used directly as the index. Each
// index starts at -7, so a name that was never bound fails the later check for 0 or more.
BuiltinRefEntry g_refs[kRefCount] = {
    {"buffer_create", -7},
    {"buffer_write", -7},
    {"buffer_read", -7},
    {"buffer_seek", -7},
    {"buffer_tell", -7},
    {"buffer_load", -7},
    {"buffer_delete", -7},
    {"buffer_exists", -7},
    {"buffer_get_size", -7},
    {"buffer_peek", -7},
    {"vertex_format_begin", -7},
    {"vertex_format_add_position", -7},
    {"vertex_format_end", -7},
    {"vertex_create_buffer_from_buffer", -7},
    {"vertex_get_number", -7},
    {"buffer_create_from_vertex_buffer", -7},
    {"ds_map_create", -7},
    {"ds_map_add", -7},
    {"ds_map_find_value", -7},
    {"ds_map_secure_save_buffer", -7},
    {"ds_map_secure_load_buffer", -7},
};

// Kinds and types as scripts number them.
constexpr int kGrow = 1;
constexpr int kFixed = 0;
constexpr int kU16 = 3;
constexpr int kF32 = 8;
constexpr int kF64 = 9;
constexpr int kString = 11;

// Filled in while the game runs and read once it has ended. Numbers start at -9, a value no check
// expects, so a call that was never reached can't pass for a result.
struct Seen {
    int32_t steps = 0;
    double first = -9, writes[3] = {-9, -9, -9}, tell = -9, u16 = -9, f64 = -9;
    std::string text, language;
    double language_id = -9, languageSize = -9, existsAfterDelete = -9;
    double positions = -9, vertexBuffer = -9, vertexCount = -9, back = -9, backSize = -9, lastFloat = -9;
    int32_t capacityDuringRun = -9;
    double secureEnd = -9, secureMap = -9, secureLevel = -9, secureFromMiddle = -9;
};
Seen g_seen;

// Declared ahead because SecureStep uses it before its definition.
double Number(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args);

// A map saved into a buffer in the secure form and loaded back from it.
void SecureStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    const double map = Number(kMapCreate, self, {});
    rungame::CallBound(g_refs[kMapAdd], self, {map, "level", 7}).Free();
    const double buffer = Number(kCreate, self, {16, kGrow, 1});
    rungame::CallBound(g_refs[kSecureSaveBuffer], self, {map, buffer}).Free();
    g_seen.secureEnd = Number(kTell, self, {buffer});
    // Saving left the position at the end of the written text and loading starts at the current
    // position, so the buffer is rewound first.
    Number(kSeek, self, {buffer, 0, 0});
    g_seen.secureMap = Number(kSecureLoadBuffer, self, {buffer});
    g_seen.secureLevel = Number(kMapFind, self, {g_seen.secureMap, "level"});
    // Read from its middle the form is broken: no map.
    Number(kSeek, self, {buffer, 0, 40});
    // Stays -1 when the load refuses the text, which differs both from the untouched -9 and from
    // Number's -99.
    g_seen.secureFromMiddle = Number(kSecureLoadBuffer, self, {buffer});
    rungame::EndGame(0);
}

// The call's value as a number (ints and bools included); -99 for others.
double Number(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    double d = -99;
    if (r.Kind() == kKindReal || r.Kind() == kKindBool) d = r.real;
    if (r.Kind() == kKindInt32) d = r.i32;
    if (r.Kind() == kKindInt64) d = static_cast<double>(r.i64);
    // The number is already copied out, so the result can be released here.
    r.Free();
    return d;
}

std::string TextOf(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    // The text is copied into s before Free, because the pointer belongs to the result. A result
    // that isn't a string gives a marker that no expected text equals.
    std::string s = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return s;
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    // Typed values in a grow buffer.
    const double id = Number(kCreate, self, {4, kGrow, 1});
    g_seen.first = id;
    // With alignment 1 the three values lie back to back: 2 bytes, then 7, then 8. That is more
    // than the 4 bytes the buffer starts with, so it has to grow.
    g_seen.writes[0] = Number(kWrite, self, {id, kU16, 513});
    g_seen.writes[1] = Number(kWrite, self, {id, kString, "h\xc3\xa9llo"});
    g_seen.writes[2] = Number(kWrite, self, {id, kF64, 2.5});
    g_seen.tell = Number(kTell, self, {id});
    // Reads must follow the order and types of the writes, starting from offset 0; a different
    // type would shift every later value.
    Number(kSeek, self, {id, 0, 0});
    g_seen.u16 = Number(kRead, self, {id, kU16});
    g_seen.text = TextOf(kRead, self, {id, kString});
    g_seen.f64 = Number(kRead, self, {id, kF64});

    // The game's path for a language file.
    const double lang = Number(kLoad, self, {"lang/en.json"});
    // The first buffer is still alive with id 0, so this one gets id 1.
    g_seen.language_id = lang;
    g_seen.languageSize = Number(kGetSize, self, {lang});
    g_seen.language = TextOf(kRead, self, {lang, kString});
    // Deleting it here frees id 1, which the positions buffer created below takes over.
    rungame::CallBound(g_refs[kDelete], self, {lang}).Free();
    g_seen.existsAfterDelete = Number(kExists, self, {lang});

    // Three 2D positions from a binary buffer into a vertex buffer and back.
    rungame::CallBound(g_refs[kFormatBegin], self, {}).Free();
    rungame::CallBound(g_refs[kFormatAddPosition], self, {}).Free();
    const double format = Number(kFormatEnd, self, {});
    // Three vertices of two 4-byte floats need exactly 24 bytes, and a fixed buffer doesn't grow.
    // The loop writes 0, 1.5, 3, 4.5, 6 and 7.5.
    const double positions = Number(kCreate, self, {24, kFixed, 1});
    g_seen.positions = positions;
    for (int i = 0; i < 6; ++i) Number(kWrite, self, {positions, kF32, 1.5 * i});
    g_seen.vertexBuffer = Number(kVertexFromBuffer, self, {positions, format});
    g_seen.vertexCount = Number(kVertexCount, self, {g_seen.vertexBuffer});
    g_seen.back = Number(kFromVertexBuffer, self, {g_seen.vertexBuffer, kFixed, 1});
    g_seen.backSize = Number(kGetSize, self, {g_seen.back});
    // The sixth float starts at byte 5 * 4 = 20 and holds 1.5 * 5 = 7.5, so a copy that was cut
    // short shows up here.
    g_seen.lastFloat = Number(kPeek, self, {g_seen.back, 20, kF32});
    // Taken while the game is running, because the shut-down brings the capacity back to 0.
    g_seen.capacityDuringRun = Buffer_TableCapacity();
    rungame::EndGame(0);
}

class BufferWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        // g_seen is a global shared by both tests, so results of an earlier run have to be
        // cleared.
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(BufferWiring, AGameWritesReadsLoadsAndCopiesBuffersThroughTheBoundNames) {
    // The folder has to exist before the language file can be written into it.
    ASSERT_EQ(::mkdir((dir_ + "/lang").c_str(), 0700), 0);
    const std::string language = "{\"hello\":\"bonjour\"}";
    WriteGameFile("lang/en.json", language);
    AddObject("o_buffers", {{kEventStep, 0, Step}});
    Place(AddRoom("r_buffers"), "o_buffers", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    // The expected ids 0, 1 and 2 hold for a single step; a second one would create more buffers
    // and overwrite the record.
    ASSERT_EQ(g_seen.steps, 1);
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;

    EXPECT_EQ(g_seen.first, 0.0);
    EXPECT_EQ(g_seen.writes[0], 0.0);
    EXPECT_EQ(g_seen.writes[1], 0.0);
    EXPECT_EQ(g_seen.writes[2], 0.0);
    // The text takes 7 bytes: its accented letter is two bytes in UTF-8, which makes 6, and a
    // terminating zero follows.
    EXPECT_EQ(g_seen.tell, 2 + 7 + 8);
    EXPECT_EQ(g_seen.u16, 513.0);
    EXPECT_EQ(g_seen.text, "h\xc3\xa9llo");
    EXPECT_EQ(g_seen.f64, 2.5);

    EXPECT_EQ(g_seen.language_id, 1.0);
    EXPECT_EQ(g_seen.languageSize, static_cast<double>(language.size()));
    EXPECT_EQ(g_seen.language, language);
    EXPECT_EQ(g_seen.existsAfterDelete, 0.0);

    EXPECT_EQ(g_seen.positions, 1.0) << "the language file's id is free again";
    EXPECT_GE(g_seen.vertexBuffer, 0.0);
    EXPECT_EQ(g_seen.vertexCount, 3.0);
    // Ids 0 and 1 are in use by now, so the copy made from the vertex buffer gets the next one.
    EXPECT_EQ(g_seen.back, 2.0);
    EXPECT_EQ(g_seen.backSize, 24.0);
    EXPECT_EQ(g_seen.lastFloat, 7.5);

    EXPECT_EQ(g_seen.capacityDuringRun, 32);
    EXPECT_EQ(Buffer_TableCapacity(), 0) << "shut-down frees the buffers";
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

}  // namespace wiring_buffers

namespace wiring_buffers {

TEST_F(BufferWiring, AMapKeptInABufferInTheSecureFormLoadsBack) {
    AddObject("o_secure", {{kEventStep, 0, SecureStep}});
    Place(AddRoom("r_secure"), "o_secure", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    // Both handlers count in the same field, so this shows that SecureStep ran exactly once.
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_GT(g_seen.secureEnd, 80.0) << "the digest and the Base64 of the map's JSON";
    EXPECT_GE(g_seen.secureMap, 0.0);
    // The value 7 went in under "level" before the save, so finding it in the loaded map shows
    // that the contents survived, not just that a map was created.
    EXPECT_EQ(g_seen.secureLevel, 7.0);
    EXPECT_EQ(g_seen.secureFromMiddle, -1.0);
}

}  // namespace wiring_buffers
