// The legacy sound and time-line built-ins through the real start-up:
// sound_add of a file beside the game appends a named sound that
// asset_get_index finds; a missing file gives -1; the shut-down frees the
// run-time sounds and their wave slots.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/sound/LegacySoundTable.h"

namespace wiring_sound_builtins {

enum Ref { kAdd, kExists, kName, kKind, kAssetIndex, kTimeLineAdd, kTimeLineDelete, kTimeLineExists, kRefCount };
// Rows stand in the order of Ref, since Real and Probe index the table by it. The -7 start value
// is negative, so the test's check for an index of at least 0 fails if sound_add was never bound.
BuiltinRefEntry g_refs[kRefCount] = {{"sound_add", -7},        {"sound_exists", -7},     {"sound_get_name", -7},
                                     {"sound_get_kind", -7},   {"asset_get_index", -7},  {"timeline_add", -7},
                                     {"timeline_delete", -7},  {"timeline_exists", -7}};

double Real(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// Results outlive the run here, because the checks come after Run has returned. The numbers start
// at -2, which no check expects, so a probe that never ran cannot pass for a real -1, 0 or 1.
struct Seen {
    double added = -2, exists = -2, kind = -2, byName = -2, missing = -2;
    std::string name;
    double lineAdded = -2, lineDeleted = -2, lineExists = -2;
    int32_t soundsDuringRun = -2;
};
Seen g_seen;

void Probe(CInstance* self, CInstance*) {
    g_seen.added = Real(kAdd, self, {"beep.wav", 2, 1});
    g_seen.exists = Real(kExists, self, {g_seen.added});
    g_seen.kind = Real(kKind, self, {g_seen.added});
    ScriptValue name = rungame::CallBound(g_refs[kName], self, {g_seen.added});
    // The text is copied into g_seen before Free lets go of the value that holds it.
    g_seen.name = name.GetStringText() ? name.GetStringText() : "?";
    name.Free();
    g_seen.byName = Real(kAssetIndex, self, {"beep.wav"});
    g_seen.missing = Real(kAdd, self, {"absent.wav", 0, 0});
    // Counted after both adds: beep.wav has index 0 and the failed absent.wav still takes a slot,
    // which makes 2.
    g_seen.soundsDuringRun = Sound_Count();
    g_seen.lineAdded = Real(kTimeLineAdd, self, {});
    g_seen.lineDeleted = Real(kTimeLineDelete, self, {g_seen.lineAdded});
    // Asked after the delete, so 0 here means that the index just handed out is no longer valid.
    g_seen.lineExists = Real(kTimeLineExists, self, {g_seen.lineAdded});
    rungame::EndGame(0);
}

class SoundBuiltinWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(SoundBuiltinWiring, SoundAddOfAFileInTheGameFolder) {
    // Twelve bytes with no format or sample chunk: the add has to succeed without playable audio.
    WriteGameFile("beep.wav", "RIFF....WAVE");
    AddObject("o_probe", {{kEventStep, 0, Probe}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kAdd].index, 0);
    EXPECT_EQ(g_seen.added, 0);
    EXPECT_EQ(g_seen.exists, 1);
    // The kind is the second argument that Probe gave sound_add.
    EXPECT_EQ(g_seen.kind, 2);
    EXPECT_EQ(g_seen.name, "beep.wav");
    EXPECT_EQ(g_seen.byName, 0);
    EXPECT_EQ(g_seen.missing, -1);
    EXPECT_EQ(g_seen.soundsDuringRun, 2);  // a failed add keeps its named slot
    EXPECT_EQ(g_seen.lineAdded, 0);
    EXPECT_EQ(g_seen.lineDeleted, 1);
    EXPECT_EQ(g_seen.lineExists, 0);
    // The shut-down gave everything back.
    EXPECT_EQ(Sound_Count(), 0);
    EXPECT_EQ(Wave_Count(), 0);
}

}  // namespace wiring_sound_builtins
