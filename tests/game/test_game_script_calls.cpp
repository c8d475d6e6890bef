// The typed script entries' declarations: the generator reads each script's
// folder and parameters, refuses a declaration it cannot make an entry of
// (a bad name or kind, a parameter twice, one a call must give after one it
// may leave out, a script that is no row, one declared twice, one defined
// outside its folder) and writes each folder's header of entries; and the
// entries of the generated game run the scripts as the runtime's call by
// index does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CombatCalls.h"
#include "game/GameCodeRefs.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tools/gametable/ScriptCalls.h"

namespace game_script_calls {

constexpr const char* kHeader = "folder\tscript\tparameters\n";

TEST(GameScriptCalls, ReadsEachScriptsFolderAndParametersInOrder) {
    std::vector<gametable::ScriptCall> calls;
    std::string error;
    ASSERT_TRUE(gametable::ParseScriptCalls(
        std::string(kHeader) + "# a comment\ncombat\tHitBoss\tboss damage attacker\n"
                               "settings\tLoadJSON\tfile_name:value\nlevel_features\tMark\tx label:text? y?\n"
                               "combat\tShadowColor\nsettings\tPlaySound\tsound:value@sound priority\n",
        "script_calls.tsv", calls, error))
        << error;
    // Five declarations give five calls, and the # line gives none. This is an ASSERT because the
    // indexing below would run past the end of a shorter vector.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].folder, "combat");
    EXPECT_EQ(calls[0].script, "HitBoss");
    EXPECT_EQ(calls[0].line, 3);
    ASSERT_EQ(calls[0].parameters.size(), 3u);
    EXPECT_EQ(calls[0].parameters[1].name, "damage");
    // A bare name with no kind after it is a number.
    EXPECT_EQ(calls[0].parameters[1].kind, gametable::ScriptParameter::Kind::Real);
    EXPECT_EQ(calls[1].parameters[0].kind, gametable::ScriptParameter::Kind::Value);
    ASSERT_EQ(calls[2].parameters.size(), 3u);
    // The question mark alone makes a parameter optional, after a kind (label:text?) or straight
    // after the name (y?); x has none and must be given.
    EXPECT_FALSE(calls[2].parameters[0].optional);
    EXPECT_EQ(calls[2].parameters[1].kind, gametable::ScriptParameter::Kind::Text);
    EXPECT_TRUE(calls[2].parameters[1].optional);
    EXPECT_TRUE(calls[2].parameters[2].optional);
    // The ShadowColor line stops after the script name, without a second tab, so a missing third
    // field means no parameters.
    EXPECT_TRUE(calls[3].parameters.empty());
    // an asset a parameter holds, after its kind
    ASSERT_EQ(calls[4].parameters.size(), 2u);
    EXPECT_EQ(calls[4].parameters[0].name, "sound");
    EXPECT_EQ(calls[4].parameters[0].kind, gametable::ScriptParameter::Kind::Value);
    EXPECT_EQ(calls[4].parameters[0].asset, gametable::AssetKind::Sound);
    EXPECT_EQ(calls[4].parameters[1].asset, gametable::AssetKind::None);
    EXPECT_EQ(calls[0].parameters[0].asset, gametable::AssetKind::None);
}

TEST(GameScriptCalls, RefusesADeclarationItCannotMakeAnEntryOf) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"combat\tHitBoss\tboss damage:number",
         "script_calls.tsv:2: HitBoss: kind \"number\" is none of text and value (a number says no kind)\n"},
        {"combat\tHitBoss\tboss 2nd", "script_calls.tsv:2: HitBoss: \"2nd\" is no name a parameter can have\n"},
        {"settings\tPlaySound\tsound@music",
         "script_calls.tsv:2: PlaySound: asset \"music\" is none of sprite, sound and object\n"},
        {"combat\tHitBoss\tboss delete", "script_calls.tsv:2: HitBoss: \"delete\" is no name a parameter can have\n"},
        {"combat\tHitBoss\tboss boss", "script_calls.tsv:2: HitBoss: parameter boss named twice\n"},
        {"combat\tHitBoss\tboss damage? attacker",
         "script_calls.tsv:2: HitBoss: parameter attacker must be given, but one before it may be left out: only "
         "the last ones may\n"},
        {"combat\tHitBoss\tboss\textra",
         "script_calls.tsv:2: a declaration is a folder, a script and its parameters, apart by tabs\n"},
        {"combat", "script_calls.tsv:2: a declaration is a folder, a script and its parameters, apart by tabs\n"},
        {"game/combat\tHitBoss\tboss", "script_calls.tsv:2: \"game/combat\" is no game folder\n"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so nothing left by one declaration can satisfy or spoil the next.
        std::vector<gametable::ScriptCall> calls;
        std::string error;
        EXPECT_FALSE(gametable::ParseScriptCalls(std::string(kHeader) + c.line + "\n", "script_calls.tsv", calls, error))
            << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(GameScriptCalls, EachDeclarationNamesAScriptRowOnceDefinedInItsFolder) {
    gametable::Manifest m;
    // Fills every row with a name that is no script, then makes only rows 0 and 1 scripts. A
    // declaration gives the name without the tsl_Script_ prefix the row carries.
    m.rows.assign(gametable::kCodeRows, "tsl_Object_Unused_Other_0");
    m.rows[0] = "tsl_Script_HitBoss";
    m.rows[1] = "tsl_Script_PlaySound";
    // Maps a row's full name to the sources that define it. PlaySound sits in SoundEffects.cpp, so
    // it is the folder that must match, not the file's name.
    const gametable::Definitions found = {{"tsl_Script_HitBoss", {"/src/game/combat/HitBoss.cpp"}},
                                          {"tsl_Script_PlaySound", {"/src/game/settings/SoundEffects.cpp"}}};
    struct Case {
        const char* lines;
        const char* error;  // empty: it holds
    };
    const Case cases[] = {
        {"combat\tHitBoss\tboss\nsettings\tPlaySound\tsound:value\n", ""},
        {"combat\tHitBos\tboss\n", "script_calls.tsv:2: HitBos is no script row of scripts.tsv\n"},
        {"combat\tHitBoss\tboss\ncombat\tHitBoss\tboss\n", "script_calls.tsv:3: HitBoss is declared twice\n"},
        {"effects\tPlaySound\tsound\n",
         "script_calls.tsv:2: PlaySound is defined in /src/game/settings/SoundEffects.cpp, not in game/effects/: "
         "its entry goes in the namespace of the folder that defines it\n"},
    };
    for (const Case& c : cases) {
        std::vector<gametable::ScriptCall> calls;
        std::string error;
        // Even the wrong declarations must parse here: an unknown script, a repeat and a wrong
        // folder are left for CheckScriptCalls to find.
        ASSERT_TRUE(gametable::ParseScriptCalls(std::string(kHeader) + c.lines, "script_calls.tsv", calls, error));
        // An empty expected error makes the right side true, so the check must return true exactly
        // for the case that holds.
        EXPECT_EQ(gametable::CheckScriptCalls(m, found, calls, error), *c.error == 0) << c.lines;
        EXPECT_EQ(error, c.error) << c.lines;
    }
}

TEST(GameScriptCalls, WritesAHeaderOfEntriesPerFolder) {
    EXPECT_EQ(gametable::ScriptCallsHeaderName("combat"), "CombatCalls.h");
    // Each part between underscores gets a capital and the underscores go: level_features becomes
    // LevelFeatures, then Calls.h.
    EXPECT_EQ(gametable::ScriptCallsHeaderName("level_features"), "LevelFeaturesCalls.h");
    std::vector<gametable::ScriptCall> calls;
    std::string error;
    ASSERT_TRUE(gametable::ParseScriptCalls(std::string(kHeader) +
                                                "combat\tHitBoss\tboss damage attacker?\ncombat\tShadowColor\n"
                                                "level_features\tMark\tlabel:text?\n",
                                            "script_calls.tsv", calls, error));
    const auto headers = gametable::WriteScriptCallHeaders(calls);
    // Three declarations in two folders make two headers, since HitBoss and ShadowColor share one.
    ASSERT_EQ(headers.size(), 2u);
    const std::string& combat = headers.at("CombatCalls.h");
    // Looks for pieces, so the rest of the header may change, but spacing inside a piece must
    // match exactly. Declared order ties them together: damage is second in the struct, second in
    // the CallRow arguments and index 1 in its accessor.
    for (const char* part :
         {"namespace combat {", "struct HitBossArgs {\n    script::RealArg boss;\n    script::RealArg damage;\n"
                                "    script::Optional<script::RealArg> attacker;\n};",
          "inline ScriptValue& HitBoss(CInstance* self, CInstance* other, script::Value& result, const HitBossArgs& a) "
          "{\n    return script::CallRow(self, other, result, game::row::HitBoss, a.boss, a.damage, a.attacker);",
          "inline double HitBoss(CInstance* self, CInstance* other, const HitBossArgs& a) {",
          "double damage(double missing = 0) const { return Real(1, missing); }",
          "inline ScriptValue& ShadowColor(CInstance* self, CInstance* other, script::Value& result) {"})
        EXPECT_NE(combat.find(part), std::string::npos) << part;
    // Every argument a call may leave out: the call may leave them all out.
    EXPECT_NE(headers.at("LevelFeaturesCalls.h").find("const MarkArgs& a = {}"), std::string::npos);
    EXPECT_NE(headers.at("LevelFeaturesCalls.h").find("const char* label() const { return Text(0); }"),
              std::string::npos);
}

// A typed entry runs the script through the runtime's call by index, with
// the arguments it names: ConvertDir360 brings a direction into 0 to 360
// (a number result), and ReturnStoneCharSprite gives the stone sprite of a
// hero the same whether the call went by row or through its entry.
TEST(GameScriptCalls, AnEntryRunsItsScriptAsTheCallByIndexDoes) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    std::string seen;
    // The callback holds h and seen by reference and runs during RunInChild, so both must outlive
    // that call.
    h.beforeFrame = [&](int32_t frame) {
        if (frame != 2) return;
        // Both stay null, so a script added here must be able to run without a calling instance.
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        // 370 comes back as 10, and -90 below as 270. This form returns the number itself, while
        // the one used for the sprite fills a script::Value.
        seen += std::to_string(combat::ConvertDir360(self, other, {.direction = 370})) + " ";
        seen += std::to_string(combat::ConvertDir360(self, other, {.direction = -90})) + " ";
        script::Value byEntry, byRow;
        combat::ReturnStoneCharSprite(self, other, byEntry, {.hero = 3, .locked = 1});
        // The call by row takes its arguments by position, so 3 and 1 must keep the order hero,
        // locked that the entry names.
        script::Script(self, other, byRow, game::row::ReturnStoneCharSprite, 3, 1);
        // The comparison is written as 1 when both sprites agree, the last figure expected in the
        // report.
        seen += std::to_string(byEntry.Real() == byRow.Real());
        h.Report(seen);
    };
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 3), 0) << h.output;
    // to_string writes six decimals, hence 10.000000. If frame 2 were never reached, nothing would
    // be reported and this would fail.
    EXPECT_NE(h.report.find("10.000000 270.000000 1"), std::string::npos) << h.report;
}

}  // namespace game_script_calls
