// gamedata.sav through the real start-up in a save area of the test's own:
// the bytes a save writes (against a golden file), values that survive a
// restart, the reader's cases one by one on the controller of a running
// game, damaged files copied aside, every prefix of a valid file and seeded
// garbage loading to saved or default values, and a file changed while the
// game runs met by a save as a start meets it.
#include <gtest/gtest.h>

#include "tests/game/settings/SaveFileSupport.h"

namespace savefiletest {

// --- Bytes -----------------------------------------------------------------

// The first save on an empty save area writes exactly the golden file: every
// number with six decimals, the seed as digits, lists and the map as base64,
// the user name whole, the sections and keys in the order the engine keeps.
// The bytes are taken right after that save, before the game end's own save
// reads them back and writes them again.
TEST(SaveFile, TheFirstSaveWritesTheGoldenBytes) {
    SaveRun run;
    const std::string firstSave = run.folder + "/first_save_bytes";
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(fs::exists(SavePath(c)) ? "a save file before the first save" : "no save file");
        SetSavedValues(c);
        SaveNow(c);
        KeepBytes(c, firstSave);
        run.harness.Report("saves " + std::to_string(g_collectibles.saves));
    };
    EXPECT_EQ(run.Run(), "no save file\nsaves 1\n");
    EXPECT_EQ(run.Files("gamedata.sav").size(), 1u);
    const std::string golden = ReadFile(FixturePath("gamedata_golden.sav"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(firstSave), golden);
}

// A save keeps what it does not write (the daily runs' list, a key of its
// own), replaces the file whole (no temporary file stays) and changes no
// variable.
TEST(SaveFile, ASaveKeepsTheDailyListAndOtherKeysAndLeavesNoTemporaryFile) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        // A whole save, with the daily runs' list and a section of another's.
        SaveNow(c);
        std::string whole = ReadFile(SavePath(c));
        const size_t name = whole.find("\r\nusername=\"");
        if (name == std::string::npos) return run.harness.Report("no username");
        whole.replace(name + 2, whole.find("\r\n", name + 2) - name - 2, "username=\"old\"");
        WriteSave(c, Replaced(whole, "[game]\r\n", "[game]\r\nlist=\"kept-list\"\r\n") + "[extra]\r\nmine=\"1\"\r\n");
        SetSavedValues(c);
        const std::string before = Own(c, var::user_name) + " " + ListText(var::maps_list);
        SaveNow(c);
        const std::string after = Own(c, var::user_name) + " " + ListText(var::maps_list);
        run.harness.Report(before == after ? "unchanged" : "changed: " + before + " -> " + after);
        script::Value r, list, mine, user;
        script::Builtin(c, c, r, game::builtin::ini_open, SaveName(c).c_str());
        script::Builtin(c, c, list, game::builtin::ini_read_string, "game", "list", "");
        script::Builtin(c, c, mine, game::builtin::ini_read_string, "extra", "mine", "");
        script::Builtin(c, c, user, game::builtin::ini_read_string, "game", "username", "");
        script::Builtin(c, c, r, game::builtin::ini_close);
        run.harness.Report("list " + Show(list.Get()) + ", mine " + Show(mine.Get()) + ", username " + Show(user.Get()));
    };
    EXPECT_EQ(run.Run(), std::string("unchanged\nlist \"kept-list\", mine \"1\", username \"") + kFortyChars + "\"\n");
    std::vector<std::string> names;
    for (const fs::path& p : run.Files("")) names.push_back(p.filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gamedata.sav"});
}

// A save that fails before its new file takes the old one's name leaves the
// old file whole and no temporary file beside it (the engine's ini writer
// replaces the file in one step), and the console says so.
TEST(SaveFile, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        script::SetGlobal(var::settings_hearts, 2);
        SaveNow(c);
        const std::string old = ReadFile(SavePath(c));
        if (old.find("hearts=\"2.000000\"") == std::string::npos) return run.harness.Report("no hearts 2");
        SetSavedValues(c);
        const SaveWriteStepHook before = LoadSave_SetBeforeCommitHook([] { return false; });
        SaveNow(c);
        LoadSave_SetBeforeCommitHook(before);
        run.harness.Report(ReadFile(SavePath(c)) == old ? "old file kept" : "old file changed");
        SaveNow(c);
        run.harness.Report(ReadFile(SavePath(c)).find("hearts=\"5.000000\"") != std::string::npos ? "saved" : "not saved");
    };
    EXPECT_EQ(run.Run(), "old file kept\nsaved\n");
    std::vector<std::string> names;
    for (const fs::path& p : run.Files("")) names.push_back(p.filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gamedata.sav"});
    // The failed save, and it alone, is named on the console.
    const std::string told = "Unable to save the game to " + run.Files("gamedata.sav")[0].string() +
                             ": the file there stays as it was\n";
    const size_t first = run.harness.output.find(told);
    EXPECT_NE(first, std::string::npos) << run.harness.output;
    EXPECT_EQ(run.harness.output.find("Unable to save", first + 1), std::string::npos) << run.harness.output;
}

// --- A restart -------------------------------------------------------------

// What the reader left, one line per group.
std::string Loaded(CInstance* c, const std::string& count) {
    std::string t;
    t += "general " + Global(var::menu_general_index, 0);
    for (int32_t i = 1; i < 5; ++i) t += "," + Global(var::menu_general_index, i);
    t += " controls " + Global(var::menu_controls_index, 0);
    for (int32_t i = 1; i < 3; ++i) t += "," + Global(var::menu_controls_index, i);
    t += " language " + Global(var::lan_number) + " aim " + Global(var::autoaim, 0);
    for (int32_t i = 1; i < 4; ++i) t += "," + Global(var::autoaim, i);
    t += " items_effect " + Global(var::items_effect) + "\n";
    t += "hearts " + Global(var::settings_hearts) + " rounds " + Global(var::settings_rounds) + " area " +
         Global(var::settings_area) + " skins " + Global(var::menu_p_skin, 0);
    for (int32_t i = 1; i < 4; ++i) t += "," + Global(var::menu_p_skin, i);
    t += "\n";
    t += "maps " + ListText(var::maps_list) + count + " locked " + Global(var::map_locked, 0);
    for (int32_t i = 1; i < 6; ++i) t += "," + Global(var::map_locked, i);
    t += "\n";
    t += "log " + ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
         ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) +
         ListText(var::log_unlocked_characters) + " cells " + Cell(0, 1) + Cell(0, 2) + Cell(2, 4) + Cell(2, 7) +
         Cell(3, 0) + Cell(4, 299) + " daily " + ListText(var::daily_played_list) + "\n";
    t += "tutorial " + Global(var::tutorial) + "," + Global(var::tutorial_level) + "," + Global(var::tutorial_shop) +
         " custom " + Own(c, var::create_custom_mod) + " seed " + Global(var::seed) + " difficulty " +
         Global(var::difficulty) + "," + Own(c, var::difficulty_menu) + " challenge " + Global(var::challenge) +
         " 0_0 " + MapValue(var::challenges_completed, "0_0") + "\n";
    t += "user " + Own(c, var::user_name) + " id " + Own(c, var::df_user_id) + "\n";
    t += "keys";
    for (const char* k : {"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"})
        t += " " + MapValue(var::key_map, k);
    t += "\n";
    return t;
}

// Two real start-ups on one save area: the first (no file) saves, the second
// reads back every value, the user name cut to 35 characters, the
// screen-shake 2 kept, the seed whole, the collection log's counter through
// its own sections.
TEST(SaveFile, ValuesSurviveARestart) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("creates " + std::to_string(g_collectibles.creates) + " loads " +
                           std::to_string(g_collectibles.loads));
        SetSavedValues(c);
        script::Set(c, var::col_count, 12, script::Element(0, 0));
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(), "creates 1 loads 0\n");

    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("creates " + std::to_string(g_collectibles.creates) + " loaded " + ItemCount(c));
        run.harness.Report(Loaded(c, ""));
        // The creation does not keep the count; the same file read again gives it.
        run.harness.Report(Loaded(c, " count " + Num(Load(c))));
    };
    const std::string expected =
        "general 3,0,2,7,15 controls 1,0,5 language 4 aim 1,2.5,7,10 items_effect 4\n"
        "hearts 5 rounds 2 area 2 skins 0,3,-1,8\n"
        "maps [\"A\",\"C\"]%s locked 0,1,0,1,1,1\n"
        "log [1,2][][4,7][0][299] cells 000000 daily []\n"
        "tutorial 0,0,0 custom 0 seed 999999999 difficulty 2,2 challenge 3 0_0 1\n"
        "user \"Bird_of_the_marsh_who_sings_at_dawn\" id \"user-42\"\n"
        "keys 81 83 65 68 69 73 75 74 76 32 16\n";
    const auto with = [&](const std::string& count) {
        std::string e = expected;
        return e.replace(e.find("%s"), 2, count);
    };
    EXPECT_EQ(run.Run(), "creates 0 loaded 12\n" + with("") + "\n" + with(" count 2") + "\n");
}

// A save's lines by section, sorted: what a reader finds in it, the order
// apart (each save turns the order of the file it read around).
std::string SortedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string section;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = bytes.substr(at, end - at);
        if (line[0] == '[')
            section = line;
        else
            lines.push_back(section + line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A save the game wrote at its end, after a run of frames, with progress in
// every section, loads exactly at the next start: it is read whole and every
// counter is the saved one; read again on that start's controller (before
// the unlock rules unlock what the counters earn), every key of it is what a
// save then writes, the user name cut to 35 characters.
TEST(SaveFile, ASaveTheGameWroteLoadsEveryKeyAfterARunAndARestart) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SetSavedValues(c);
        SetCounters(c);
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(120), "");
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    const std::string ended = ReadFile(saves[0]);
    ASSERT_EQ(ended.find("stat_0=\"MA==\""), std::string::npos);  // base64 of "0"
    const std::string again = run.folder + "/the_first_save_after_the_restart";
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " " + CopyLine(c, "") + ", " + CountersAsSet(c));
        Load(c);
        CompleteCreation(c);
        SaveNow(c);
        KeepBytes(c, again);
    };
    EXPECT_EQ(run.Run(), "file copies 0, every counter as saved\n");
    EXPECT_EQ(SortedLines(ReadFile(again)),
              SortedLines(Replaced(ended, kFortyChars, std::string(kFortyChars).substr(0, 35))));
}

// --- The reader's cases ----------------------------------------------------

// The values the reader may change, as creation left them, put back before
// each case so that what a case shows comes from its own file.
struct Creation {
    std::vector<double> numbers;
    std::string userName;
    std::string dfUserId;
    double firstChallenge = 0;
    std::vector<double> cells;
};
struct Number {
    const VariableRefEntry* v;
    int32_t element;
    bool own;         // on the controller
    const char* key;  // the save's key it is read from
};
const std::vector<Number>& Numbers() {
    static const std::vector<Number> numbers = [] {
        std::vector<Number> n;
        const char* general[] = {"display", "fixed_fps", "screenshake", "sound", "music"};
        for (int32_t i = 0; i < 5; ++i) n.push_back({&var::menu_general_index, i, false, general[i]});
        const char* controls[] = {"nomouse", "vibrate", "crosshair"};
        for (int32_t i = 0; i < 3; ++i) n.push_back({&var::menu_controls_index, i, false, controls[i]});
        n.push_back({&var::lan_number, NoArrayIndex, false, "language"});
        const char* aim[] = {"p1_aim_assist", "p2_aim_assist", "p3_aim_assist", "p4_aim_assist"};
        for (int32_t i = 0; i < 4; ++i) n.push_back({&var::autoaim, i, false, aim[i]});
        n.push_back({&var::items_effect, NoArrayIndex, false, "items_effect"});
        n.push_back({&var::settings_hearts, NoArrayIndex, false, "hearts"});
        n.push_back({&var::settings_rounds, NoArrayIndex, false, "rounds"});
        n.push_back({&var::settings_area, NoArrayIndex, false, "area"});
        const char* skins[] = {"player1_type", "player2_type", "player3_type", "player4_type"};
        for (int32_t i = 0; i < 4; ++i) n.push_back({&var::menu_p_skin, i, false, skins[i]});
        for (int32_t i = 0; i < 6; ++i) n.push_back({&var::map_locked, i, false, "tournament_maps"});
        n.push_back({&var::tutorial, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::tutorial_level, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::tutorial_shop, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::create_custom_mod, NoArrayIndex, true, "create_custom_mod"});
        n.push_back({&var::difficulty, NoArrayIndex, false, "difficulty"});
        n.push_back({&var::difficulty_menu, NoArrayIndex, true, "difficulty"});
        n.push_back({&var::challenge, NoArrayIndex, false, "challenge"});
        return n;
    }();
    return numbers;
}
// The lock cells the saved lists unlock, and one of a dropped id; each
// (column, entry id), the column that of the list `unlocked_<column>`.
const int32_t kCells[][2] = {{0, 1}, {0, 2}, {2, 4}, {2, 7}, {3, 0}, {4, 299}, {1, 5}};
// The lists the reader fills, with their keys.
const std::pair<const char*, const VariableRefEntry*> kLists[] = {
    {"tournament_maps", &var::maps_list},         {"unlocked_0", &var::log_unlocked_items},
    {"unlocked_1", &var::log_unlocked_artefacts}, {"unlocked_2", &var::log_unlocked_abilities},
    {"unlocked_3", &var::log_unlocked_weapons},   {"unlocked_4", &var::log_unlocked_characters},
    {"list", &var::daily_played_list}};

Creation Capture(CInstance* c) {
    Creation k;
    for (const Number& n : Numbers())
        k.numbers.push_back(n.own ? script::Get(c, *n.v, n.element) : script::GetGlobal(*n.v, n.element));
    script::Value user, id;
    script::Read(c, var::user_name.slot, *user);
    k.userName = user->GetStringText() ? user->GetStringText() : "";
    k.dfUserId = Own(c, var::df_user_id);
    script::Value handle, first;
    script::ReadGlobal(var::challenges_completed.slot, *handle);
    script::Builtin(c, c, first, game::builtin::ds_map_find_value, handle, "0_0");
    k.firstChallenge = first.Real();
    for (const auto& cell : kCells) {
        script::Value v;
        DsGrid_GetDirect(*v, Handle(var::log_locked), cell[0], cell[1]);
        k.cells.push_back(v.Real());
    }
    return k;
}
void Restore(CInstance* c, const Creation& k) {
    for (size_t i = 0; i < Numbers().size(); ++i) {
        const Number& n = Numbers()[i];
        if (n.own)
            script::Set(c, *n.v, k.numbers[i], n.element);
        else
            script::SetGlobal(*n.v, k.numbers[i], n.element);
    }
    SetOwnText(c, var::user_name, k.userName.c_str());
    script::Set(c, var::df_user_id, 0);  // creation's number
    SetMapValue(c, var::challenges_completed, "0_0", k.firstChallenge);
    for (size_t i = 0; i < std::size(kCells); ++i) SetCell(kCells[i][0], kCells[i][1], k.cells[i]);
    for (const auto& list : kLists) ClearList(c, *list.second);
    g_collectibles = CollectiblesSeen{};
    // Creation's counters and statistics.
    EachLogValue(c, [&](const std::string&, const VariableRefEntry& v, int32_t element) {
        script::Set(c, v, 0, element);
    });
}

// The base64 of a list's text form: texts quoted with ', the rest numbers.
std::string EncodedList(CInstance* c, std::initializer_list<const char*> entries) {
    script::Value list, r, text, out;
    script::Builtin(c, c, list, game::builtin::ds_list_create);
    for (const char* e : entries) {
        if (e[0] == '\'')
            script::Builtin(c, c, r, game::builtin::ds_list_add, list, e + 1);
        else
            script::Builtin(c, c, r, game::builtin::ds_list_add, list, std::strtod(e, nullptr));
    }
    script::Builtin(c, c, text, game::builtin::ds_list_write, list);
    script::Builtin(c, c, r, game::builtin::ds_list_destroy, list);
    script::Builtin(c, c, out, game::builtin::base64_encode, text);
    return out->GetStringText();
}
std::string EncodedMap(CInstance* c, const char* key, double value) {
    script::Value map, r, text, out;
    script::Builtin(c, c, map, game::builtin::ds_map_create);
    script::Builtin(c, c, r, game::builtin::ds_map_set, map, key, value);
    script::Builtin(c, c, text, game::builtin::ds_map_write, map);
    script::Builtin(c, c, r, game::builtin::ds_map_destroy, map);
    script::Builtin(c, c, out, game::builtin::base64_encode, text);
    return out->GetStringText();
}

// The base64 of a text, as the game encodes it.
std::string Encoded(CInstance* c, const std::string& text) {
    script::Value out;
    script::Builtin(c, c, out, game::builtin::base64_encode, text.c_str());
    return out->GetStringText();
}

// The key map's entries by their names less the "bind_key_" they all start with.
std::string Keys(std::initializer_list<const char*> names) {
    std::string t;
    for (const char* k : names) gametest::AddField(t, k + std::strlen("bind_key_"), MapValue(var::key_map, k));
    return t;
}
std::string MapsLine(double count) {
    std::string t = ListText(var::maps_list) + " count " + Num(count) + " locked " + Global(var::map_locked, 0);
    for (int32_t i = 1; i < 6; ++i) t += "," + Global(var::map_locked, i);
    return t;
}
std::string SeedLine() {
    script::Value seed;
    script::ReadGlobal(var::seed.slot, *seed);
    const double d = ScriptValue_ToReal(*seed);
    const bool fresh = seed->Kind() == kKindInt64 && d >= 0 && d <= 999999999 && d == std::floor(d);
    return fresh ? "int64 " + Num(d) : "not a seed: " + Show(seed.Get());
}

struct Case {
    const char* name;
    std::function<std::string(CInstance*)> file;  // null: no file
    std::function<std::string(CInstance*, double count)> probe;
    std::string expected;
};

const std::string k50 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";  // 50 characters

std::vector<Case> Cases() {
    const auto text = [](std::string t) { return [t](CInstance*) { return t; }; };
    return {
        {"only options", text(Ini({"[options]", "display=\"4.000000\"", "sound=\"5.000000\""})),
         [](CInstance* c, double count) {
             using gametest::Fields;
             const auto global = [](const VariableRefEntry& v) { return gametest::Named(v, Global(v)); };
             return Fields({{"display", Global(var::menu_general_index, 0)},
                            {"sound", Global(var::menu_general_index, 3)}}) +
                    " | " +
                    Fields({global(var::settings_hearts), global(var::settings_rounds), global(var::settings_area),
                            {"menu_p_skin[0]", Global(var::menu_p_skin, 0)}}) +
                    " | " + MapsLine(count) + " | " +
                    Fields({global(var::tutorial),
                            gametest::Named(var::create_custom_mod, Own(c, var::create_custom_mod)),
                            global(var::difficulty), global(var::challenge)}) +
                    " | " + Own(c, var::user_name) + " | " + Keys({"bind_key_up", "bind_key_nmm_ability"}) +
                    " | loads " + std::to_string(g_collectibles.loads) + " | " + SeedLine().substr(0, 5);
         },
         "display=4 sound=5 | settings_hearts=3 settings_rounds=0 settings_area=0 menu_p_skin[0]=-1"
         " | [\"A\"] count 1 locked 0,1,1,1,1,1 | tutorial=1 create_custom_mod=1 difficulty=1 challenge=0"
         " | \"Anonymous\" | up=87 nmm_ability=16 | loads 1 | int64"},
        {"no tournament_maps", text(Ini({"[game]", "hearts=\"2.000000\""})),
         [](CInstance*, double count) { return Global(var::settings_hearts) + " " + MapsLine(count); },
         "2 [\"A\"] count 1 locked 0,1,1,1,1,1"},
        {"maps C A X",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'C", "'A", "'X"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",\"C\",\"X\"] count 2 locked 0,1,0,1,1,1"},
        {"a letter twice counts twice",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'B", "'A", "'B"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",\"B\",\"B\"] count 3 locked 0,0,1,1,1,1"},
        {"maps without A get it",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'F", "3"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",3,\"F\"] count 2 locked 0,1,1,1,1,0"},
        {"area 3 while D is locked", text(Ini({"[game]", "area=\"3.000000\""})),
         [](CInstance*, double count) { return Global(var::settings_area) + " " + MapsLine(count); },
         "3 [\"A\"] count 1 locked 0,1,1,1,1,1"},
        {"log lists",
         [](CInstance* c) {
             return Ini({"[game]", ("unlocked_0=\"" + EncodedList(c, {"-1"}) + "\"").c_str(),
                         ("unlocked_1=\"" + EncodedList(c, {"-1", "5", "2.5", "300", "'x", "-0.5"}) + "\"").c_str(),
                         ("unlocked_2=\"" + EncodedList(c, {"4", "7"}) + "\"").c_str(), "unlocked_3=\"not a list\""});
         },
         [](CInstance*, double) {
             return ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
                    ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) + " cells " +
                    Cell(2, 4) + Cell(2, 7) + Cell(1, 5);
         },
         "[][5][4,7][] cells 000"},
        {"screen shake 1", text(Ini({"[options]", "screenshake=\"1.000000\""})),
         [](CInstance*, double) { return Global(var::menu_general_index, 2); }, "0"},
        {"screen shake 2", text(Ini({"[options]", "screenshake=\"2.000000\""})),
         [](CInstance*, double) { return Global(var::menu_general_index, 2); }, "2"},
        {"user name of 50", text(Ini({"[game]", ("username=\"" + k50 + "\"").c_str()})),
         [](CInstance* c, double) { return Own(c, var::user_name); }, "\"" + k50.substr(0, 35) + "\""},
        {"iddf missing", text(Ini({"[game]", "hearts=\"3.000000\""})),
         [](CInstance* c, double) { return Own(c, var::df_user_id); }, "0"},
        {"iddf 0", text(Ini({"[game]", "iddf=\"0\""})), [](CInstance* c, double) { return Own(c, var::df_user_id); },
         "0"},
        {"iddf", text(Ini({"[game]", "iddf=\"dXNlci00Mg==\""})),
         [](CInstance* c, double) { return Own(c, var::df_user_id); }, "\"user-42\""},
        {"keys with only up", text(Ini({"[keys]", "up=\"Q\""})),
         [](CInstance*, double) {
             return Keys({"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"});
         },
         "up=81 down=83 left=65 right=68 action=69 aim_up=73 aim_down=75 aim_left=74 aim_right=76"
         " nmm_fire=32 nmm_ability=16"},
        {"an unknown key name", text(Ini({"[keys]", "action=\"NOPE\""})),
         [](CInstance*, double) { return Keys({"bind_key_action"}); }, "action=69"},
        {"an unknown key name whose default another binding holds",
         text(Ini({"[keys]", "action=\"NOPE\"", "up=\"E\""})),
         [](CInstance*, double) { return Keys({"bind_key_up", "bind_key_action"}); }, "up=69 action=-1"},
        {"the name of no key a save writes", text(Ini({"[keys]", "action=\":(\""})),
         [](CInstance*, double) { return Keys({"bind_key_action"}); }, "action=-1"},
        {"artefact_t 0", text(Ini({"[game]", "artefact_t=\"0.000000\""})),
         [](CInstance*, double) {
             return Global(var::tutorial) + Global(var::tutorial_level) + Global(var::tutorial_shop);
         },
         "000"},
        {"difficulty copied", text(Ini({"[game]", "difficulty=\"0.000000\""})),
         [](CInstance* c, double) { return Global(var::difficulty) + Own(c, var::difficulty_menu); }, "00"},
        {"seed of nine nines", text(Ini({"[game]", "seed=\"999999999\""})),
         [](CInstance*, double) { return SeedLine(); }, "int64 999999999"},
        {"a map without 0_0", [](CInstance* c) { return Ini({"[game]", ("challenges=\"" + EncodedMap(c, "x", 5) + "\"").c_str()}); },
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0") + " " + MapValue(var::challenges_completed, "x"); },
         "0 undefined"},
        {"a map with 0_0", [](CInstance* c) { return Ini({"[game]", ("challenges=\"" + EncodedMap(c, "0_0", 1) + "\"").c_str()}); },
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0"); }, "1"},
        {"a challenges text that is no map", text(Ini({"[game]", "challenges=\"!!!!\""})),
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0"); }, "0"},
        {"no file", nullptr,
         [](CInstance*, double count) {
             return MapsLine(count) + " | creates " + std::to_string(g_collectibles.creates) + " loads " +
                    std::to_string(g_collectibles.loads) + " | " +
                    Keys({"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"}) +
                    " | " + SeedLine().substr(0, 5);
         },
         "[\"A\"] count 1 locked 0,1,1,1,1,1 | creates 1 loads 0 | "
         "up=87 down=83 left=65 right=68 action=69 aim_up=73 aim_down=75 aim_left=74 aim_right=76"
         " nmm_fire=32 nmm_ability=16 | int64"},
    };
}

// Each case of the format and of the reader on the controller of a running
// game: its own file, creation's values put back before it. Each file lacks
// keys that every save writes, as a save cut at a line end does, so each is
// also kept as a copy.
TEST(SaveFile, TheReadersCases) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        for (const Case& k : Cases()) {
            Restore(c, creation);
            RemoveCopies(c);
            std::string bytes;
            if (k.file) {
                bytes = k.file(c);
                WriteSave(c, bytes);
            } else {
                RemoveSave(c);
            }
            const double count = Load(c);
            const std::string seen = k.probe(c, count);
            if (seen != k.expected) run.harness.Report(std::string(k.name) + ": " + seen);
            const std::string copies = CopyLine(c, bytes);
            if (copies != (k.file ? "copies 1 same" : "copies 0")) run.harness.Report(std::string(k.name) + ": " + copies);
        }
        RemoveCopies(c);
        run.harness.Report("cases done");
    };
    EXPECT_EQ(run.Run(), "cases done\n");
}

// A user name is shown after a save as the next start loads it. One that
// holds both quote kinds stands without quotes where it reads back so, and
// is kept whole; one that no form of the file carries (both quote kinds and
// a comment mark, a blank or a quote at its start, or a line end) is saved,
// and shown from that save on, up to its first line end and with its double
// quotes as single quotes. The file the save wrote is whole.
TEST(SaveFile, AUserNameIsShownAfterASaveAsTheNextStartLoadsIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const Creation creation = Capture(c);
        const std::pair<const char*, const char*> names[] = {
            {"it's \"me\"", "it's \"me\""},       {"say \"hi\"", "say \"hi\""},
            {"it's", "it's"},                     {"it's \"me\"; ok", "it's 'me'; ok"},
            {"it's \"me\" #1", "it's 'me' #1"},    {" it's \"me\"", " it's 'me'"},
            {"\"me\" it's", "'me' it's"},          {"it's \"me\" ", "it's 'me' "},
            {"it's\r\"me\"", "it's"},              {"two\nlines", "two"},
        };
        for (const auto& [name, kept] : names) {
            Restore(c, creation);
            RemoveCopies(c);
            SetOwnText(c, var::user_name, name);
            SaveNow(c);
            const std::string shown = Own(c, var::user_name);
            Restore(c, creation);
            Load(c);
            const std::string loaded = Own(c, var::user_name), expected = "\"" + std::string(kept) + "\"";
            if (shown != expected || loaded != expected || CopyLine(c, "") != "copies 0")
                run.harness.Report(std::string(name) + ": shown " + shown + ", loaded " + loaded + ", " +
                                   CopyLine(c, ""));
        }
        RemoveCopies(c);
        run.harness.Report("names done");
    });
    EXPECT_EQ(run.Run(), "names done\n");
}

// A value outside what the game uses takes its key's default; the ends of
// each range are kept.
struct Range {
    const char* section;
    const char* key;
    const char* stored;
    const VariableRefEntry* v;
    int32_t element;
    double expected;
};
const Range kRanges[] = {
    {"options", "display", "6", &var::menu_general_index, 0, 0},
    {"options", "display", "5", &var::menu_general_index, 0, 5},
    {"options", "fixed_fps", "2", &var::menu_general_index, 1, 1},
    {"options", "fixed_fps", "0", &var::menu_general_index, 1, 0},
    {"options", "screenshake", "-1", &var::menu_general_index, 2, 0},
    {"options", "screenshake", "3", &var::menu_general_index, 2, 0},
    {"options", "sound", "21", &var::menu_general_index, 3, 20},
    {"options", "sound", "0", &var::menu_general_index, 3, 0},
    {"options", "music", "-0.5", &var::menu_general_index, 4, 12},
    {"options", "music", "20", &var::menu_general_index, 4, 20},
    {"options", "nomouse", "2", &var::menu_controls_index, 0, 0},
    {"options", "nomouse", "1", &var::menu_controls_index, 0, 1},
    {"options", "vibrate", "5", &var::menu_controls_index, 1, 1},
    {"options", "vibrate", "0", &var::menu_controls_index, 1, 0},
    {"options", "crosshair", "8", &var::menu_controls_index, 2, 3},
    {"options", "crosshair", "7", &var::menu_controls_index, 2, 7},
    {"options", "language", "11", &var::lan_number, NoArrayIndex, 0},
    {"options", "language", "10", &var::lan_number, NoArrayIndex, 10},
    {"options", "p1_aim_assist", "11", &var::autoaim, 0, 0},
    {"options", "p4_aim_assist", "10", &var::autoaim, 3, 10},
    {"options", "p2_aim_assist", "-1", &var::autoaim, 1, 0},
    {"options", "items_effect", "5", &var::items_effect, NoArrayIndex, 2},
    {"options", "items_effect", "0", &var::items_effect, NoArrayIndex, 0},
    {"game", "hearts", "7", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "6", &var::settings_hearts, NoArrayIndex, 6},
    {"game", "hearts", "nan", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "words", &var::settings_hearts, NoArrayIndex, 3},
    // A value is a number only when its whole text reads as one, blanks around it aside.
    {"game", "hearts", "", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", " ", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "5x", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "0 5", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "inf", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", " 5 ", &var::settings_hearts, NoArrayIndex, 5},
    {"game", "hearts", "\t4.000000\t", &var::settings_hearts, NoArrayIndex, 4},
    {"game", "hearts", "+2", &var::settings_hearts, NoArrayIndex, 2},
    {"game", "player2_type", "1e3", &var::menu_p_skin, 1, 1000},
    {"game", "player2_type", "-1", &var::menu_p_skin, 1, -1},
    {"game", "player2_type", "abc", &var::menu_p_skin, 1, -1},
    {"game", "player2_type", "1e3x", &var::menu_p_skin, 1, -1},
    {"game", "rounds", "5", &var::settings_rounds, NoArrayIndex, 0},
    {"game", "rounds", "4", &var::settings_rounds, NoArrayIndex, 4},
    {"game", "area", "7", &var::settings_area, NoArrayIndex, 0},
    {"game", "area", "-2", &var::settings_area, NoArrayIndex, 0},
    {"game", "area", "6", &var::settings_area, NoArrayIndex, 6},
    {"game", "player1_type", "-2", &var::menu_p_skin, 0, -1},
    {"game", "player2_type", "20", &var::menu_p_skin, 1, 20},
    {"game", "artefact_t", "2", &var::tutorial, NoArrayIndex, 1},
    {"game", "difficulty", "3", &var::difficulty, NoArrayIndex, 1},
    {"game", "difficulty", "2", &var::difficulty, NoArrayIndex, 2},
    {"game", "challenge", "5", &var::challenge, NoArrayIndex, 0},
    {"game", "challenge", "4", &var::challenge, NoArrayIndex, 4},
};

TEST(SaveFile, ValuesOutsideTheirRangeTakeTheDefault) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        int32_t n = 0;
        for (const Range& k : kRanges) {
            Restore(c, creation);
            WriteSave(c, Ini({(std::string("[") + k.section + "]").c_str(),
                              (std::string(k.key) + "=\"" + k.stored + "\"").c_str()}));
            Load(c);
            const double seen = script::GetGlobal(*k.v, k.element);
            if (seen != k.expected) run.harness.Report(std::string(k.key) + " " + k.stored + ": " + Num(seen));
            ++n;
        }
        // The custom-mod flag is the controller's; a seed that is no run seed gets a fresh one.
        Restore(c, creation);
        WriteSave(c, Ini({"[game]", "create_custom_mod=\"-1\""}));
        Load(c);
        run.harness.Report("create_custom_mod -1: " + Own(c, var::create_custom_mod));
        // Each seed with the run seed it gives, or none for a fresh one: a
        // fresh draw at each load, so two loads give two seeds.
        const std::pair<const char*, const char*> seeds[] = {
            {"1000000000", nullptr}, {"12.5", nullptr}, {"-3", nullptr}, {"x", nullptr},
            {"", nullptr},           {"0x", nullptr},   {"1e3", "1000"}, {" 42 ", "42"},
        };
        for (const auto& [seed, kept] : seeds) {
            WriteSave(c, Ini({"[game]", (std::string("seed=\"") + seed + "\"").c_str()}));
            Load(c);
            const std::string line = SeedLine();
            Load(c);
            const std::string again = SeedLine();
            const bool fresh = !kept && line.rfind("int64 ", 0) == 0 && again.rfind("int64 ", 0) == 0 && line != again;
            if (!fresh && line != "int64 " + std::string(kept ? kept : "a fresh seed"))
                run.harness.Report(std::string("seed \"") + seed + "\": " + line + ", then " + again);
        }
        run.harness.Report("ranges " + std::to_string(n));
    };
    EXPECT_EQ(run.Run(), "create_custom_mod -1: 1\nranges " + std::to_string(std::size(kRanges)) + "\n");
}

// --- Damaged files ---------------------------------------------------------

struct Damage {
    const char* name;
    std::function<std::string(const std::string& valid)> bytes;
    std::string expected;  // branch, display, sound, hearts, the first item's count, copies
};

// The saved file with the byte at `at` (the offset of `text` plus `into`) a NUL.
std::string WithNul(const std::string& valid, const char* text, size_t into) {
    std::string bytes = valid;
    const size_t at = bytes.find(text);
    if (at != std::string::npos) bytes[at + into] = '\0';
    return bytes;
}

// A damaged file is copied aside with its bytes and what can be trusted of it
// is read: the lines before and after a NUL's line (and a section's, when the
// NUL took the line that opened it), every whole line of a cut file, the last
// one too when only its line feed is lost (or its whole line end, after the
// closing quote of its value). A file that lacks a key every save
// writes was cut at a line end; one with no line of a key of the game's (a
// head alone too) is taken as no file, and one with only the collection
// log's is a save with its log. A whole save, and the daily runs'
// list written before any save, are read as they are. The next save keeps
// the copy as it was and writes a file the next start reads whole. The saved
// file puts display last (the first save on an empty save area).
TEST(SaveFile, ADamagedFileIsCopiedAsideBeforeItIsReadOrPassedOver) {
    const std::vector<Damage> damages = {
        {"whole", [](const std::string& v) { return v; }, "file 3 7 5 count 7 copies 0"},
        {"the daily runs' list alone", [](const std::string&) { return Ini({"[game]", "list=\"kept\""}); },
         "file 0 20 3 count 0 copies 0"},
        {"empty", [](const std::string&) { return std::string(); }, "none 0 20 3 count 0 copies 1 same"},
        {"a NUL in a value", [](const std::string& v) { return WithNul(v, "sound=\"7", 8); },
         "file 3 20 5 count 7 copies 1 same"},
        {"a NUL in a key's name", [](const std::string& v) { return WithNul(v, "sound=\"7", 2); },
         "file 3 20 5 count 7 copies 1 same"},
        {"a NUL in the line that opens a section", [](const std::string& v) { return WithNul(v, "[options]", 0); },
         "file 3 7 5 count 7 copies 1 same"},
        {"a NUL in the line that opens game", [](const std::string& v) { return WithNul(v, "[game]", 3); },
         "file 3 7 5 count 7 copies 1 same"},
        {"no key of the game's", [](const std::string&) { return std::string("[log]\r\nY291bnRz=\"Nw==\"\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"a head alone", [](const std::string&) { return std::string("[options]\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"the collection log's section alone",
         [](const std::string&) { return std::string("[log]\r\nitem_count_0=\"Nw==\"\r\n"); },
         "file 0 20 3 count 7 copies 1 same"},
        {"plain text", [](const std::string&) { return std::string("hello\r\nworld\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"one cut line", [](const std::string&) { return std::string("[options]"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"cut in the last line", [](const std::string& v) { return v.substr(0, v.size() - 7); },
         "file 0 7 5 count 7 copies 1 same"},
        {"cut in a line end", [](const std::string& v) { return v.substr(0, v.size() - 1); },
         "file 3 7 5 count 7 copies 1 same"},
        {"cut at a line end", WithoutLastLine, "file 0 7 5 count 7 copies 1 same"},
        {"cut in a header", [](const std::string& v) { return v + "[ga"; }, "file 3 7 5 count 7 copies 1 same"},
    };
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        SetSavedValues(c);
        RemoveSave(c);
        SaveNow(c);
        const std::string valid = ReadFile(SavePath(c));
        if (valid.size() < 20 || valid.substr(valid.size() - 20) != "display=\"3.000000\"\r\n")
            return run.harness.Report("the first save does not end with display");
        for (const Damage& d : damages) {
            const std::string bytes = d.bytes(valid);
            Restore(c, creation);
            RemoveCopies(c);
            WriteSave(c, bytes);
            Load(c);
            const auto seen = [&]() {
                return Branch() + " " + Global(var::menu_general_index, 0) + " " + Global(var::menu_general_index, 3) +
                       " " + Global(var::settings_hearts) + " count " + ItemCount(c) + " " + CopyLine(c, bytes);
            };
            const std::string loaded = seen();
            if (loaded != d.expected) run.harness.Report(std::string(d.name) + ": " + loaded);
            SetSeedUse(c);
            SaveNow(c);
            const std::string afterSave = CopyLine(c, bytes);
            Restore(c, creation);
            Load(c);
            const std::string reread = seen();
            const std::string copies = d.expected.substr(d.expected.find("copies"));
            if (afterSave != copies || reread.substr(0, reread.find("copies")) !=
                                           "file " + loaded.substr(5, loaded.find("copies") - 5) ||
                reread.substr(reread.find("copies")) != copies)
                run.harness.Report(std::string(d.name) + " after a save: " + afterSave + ", then " + reread);
        }
        RemoveCopies(c);
        run.harness.Report("damages done");
    };
    EXPECT_EQ(run.Run(), "damages done\n");
}

// The copy's name carries the moment it was made with every part at its full
// width (17:13:03 as 171303, never 17133), whatever the moment.
TEST(SaveFile, TheCopyOfADamagedFileIsNamedWithTheFullDateAndTime) {
    struct Moment {
        double year, month, day, hour, minute, second;
        const char* stamp;
    };
    const Moment moments[] = {
        {2026, 12, 29, 17, 13, 3, "20261229_171303"},  {2026, 12, 29, 17, 1, 33, "20261229_170133"},
        {2026, 1, 2, 3, 4, 5, "20260102_030405"},      {2027, 1, 1, 0, 0, 0, "20270101_000000"},
        {2024, 2, 29, 23, 59, 59, "20240229_235959"},
    };
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        for (const Moment& m : moments) {
            script::Value date;
            script::Builtin(c, c, date, game::builtin::date_create_datetime, m.year, m.month, m.day, m.hour, m.minute,
                            m.second);
            const std::string stamp = gamefiles::DamagedCopyStamp(c, c, date.Real());
            if (stamp != m.stamp) run.harness.Report(std::string(m.stamp) + " came out as " + stamp);
        }
        RemoveCopies(c);
        WriteSave(c, "cut");
        const time_t before = std::time(nullptr);
        Load(c);
        const time_t after = std::time(nullptr);
        const std::vector<fs::path> copies = DamagedCopies(c);
        if (copies.size() != 1) return run.harness.Report("copies " + std::to_string(copies.size()));
        const std::string name = copies[0].filename().string();
        bool matched = false;
        for (time_t t = before; t <= after; ++t) matched = matched || name == kDamaged + Stamp(t);
        const std::string stamp = name.substr(std::strlen(kDamaged));
        const bool digits = stamp.size() == 15 && stamp[8] == '_' &&
                            std::all_of(stamp.begin(), stamp.end(), [](char ch) { return ch == '_' || std::isdigit(ch); });
        run.harness.Report(std::string(matched ? "the moment" : "not the moment: " + name) +
                           (digits ? ", full width" : ", not full width"));
        RemoveCopies(c);
    };
    EXPECT_EQ(run.Run(), "the moment, full width\n");
}

// The copy never replaces anything: names already taken for this second (by
// a file, a folder or a link, one that points nowhere too) are passed over,
// and what stands there stays.
TEST(SaveFile, TheCopyOfADamagedFileNeverReplacesAFile) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        // This second's names and the next one's, should the load fall there.
        const time_t now = std::time(nullptr);
        for (time_t t = now; t <= now + 1; ++t) {
            const std::string stem = SaveName(c) + ".damaged-" + Stamp(t);
            for (const std::string& name : {stem, stem + "-2"})
                if (!LoadSave_WriteSaveFile(name.c_str(), "older", 5)) run.harness.Report("could not write " + name);
            const fs::path folder = fs::path(SavePath(c)).parent_path();
            const std::string taken = fs::path(stem).filename().string();
            std::error_code error;
            fs::create_directory(folder / (taken + "-3"), error);
            fs::create_symlink(folder / "nowhere", folder / (taken + "-4"), error);
        }
        WriteSave(c, "cut");
        Load(c);
        int32_t older = 0, copies = 0, others = 0;
        std::string copyName;
        for (const fs::path& p : DamagedCopies(c)) {
            if (!fs::is_regular_file(fs::symlink_status(p))) {
                ++others;
                continue;
            }
            const std::string bytes = ReadFile(p);
            older += bytes == "older";
            copies += bytes == "cut";
            if (bytes == "cut") copyName = p.filename().string();
        }
        const bool fifth = copyName.size() > 2 && copyName.compare(copyName.size() - 2, 2, "-5") == 0;
        run.harness.Report("older " + std::to_string(older) + ", others " + std::to_string(others) + ", copies " +
                           std::to_string(copies) + (fifth ? ", the fifth name" : ", named " + copyName));
        for (const fs::path& p : DamagedCopies(c)) fs::remove_all(p);
    };
    EXPECT_EQ(run.Run(), "older 4, others 4, copies 1, the fifth name\n");
}

// Stands in for another game on the same save area: the first copy's name
// found free is taken by a file of its own just before the copy takes it.
int32_t g_namesSeen = 0;
void TakeTheFirstName(const std::string& path) {
    if (g_namesSeen++ == 0) std::ofstream(path, std::ios::binary) << "another game's";
}

// A copy takes its name so that a name taken since it was found free fails:
// a file made under it between the check and the copy's write (a damaged
// file's copy) or move (a file set aside) is not replaced, and the copy goes
// on to the next name. Both files stay, each with its own bytes. So on a
// file system that takes the rename's flag and on one that refuses it.
TEST(SaveFile, ACopyNeverReplacesAFileMadeUnderItsNameAsItTakesIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        for (const bool refused : {false, true}) {
            File_SetRenameWithFlags(refused ? RefuseTheFlag : nullptr);
            run.harness.Report(refused ? "refused:" : "taken:");
            struct Row {
                const char* name;
                std::function<std::string()> copy;
            };
            const Row rows[] = {
                {"kept",
                 [&] {
                     WriteSave(c, "kept bytes");
                     return gamefiles::KeepCopy(c, c, SaveName(c), "kept bytes");
                 }},
                {"moved",
                 [&] {
                     WriteSave(c, "moved bytes");
                     return gamefiles::MoveAside(c, c, SaveName(c));
                 }},
            };
            for (const Row& row : rows) {
                RemoveCopies(c);
                g_namesSeen = 0;
                const gamefiles::CopyNameSeam before = gamefiles::SetBeforeCopyTakesName(TakeTheFirstName);
                const std::string copy = row.copy();
                gamefiles::SetBeforeCopyTakesName(before);
                std::vector<std::string> held;
                for (const fs::path& p : DamagedCopies(c)) held.push_back(ReadFile(p));
                std::sort(held.begin(), held.end());
                std::string files;
                for (const std::string& h : held) files += (files.empty() ? "" : " + ") + h;
                const bool next = copy.size() > 2 && copy.compare(copy.size() - 2, 2, "-2") == 0;
                const bool saved = fs::exists(fs::symlink_status(SavePath(c)));
                run.harness.Report(std::string(row.name) + ": " + (next ? "the next name" : "named \"" + copy + "\"") +
                                   ", " + files + (saved ? ", a save" : ", no save"));
            }
            RemoveCopies(c);
        }
        File_SetRenameWithFlags(nullptr);
    });
    const std::string rows = "kept: the next name, another game's + kept bytes, a save\n"
                             "moved: the next name, another game's + moved bytes, no save\n";
    EXPECT_EQ(run.Run(), "taken:\n" + rows + "refused:\n" + rows);
}

// --- Every prefix and seeded garbage ---------------------------------------

// A value the reader leaves, with the save's key it comes from.
struct Seen {
    std::string key;
    std::string value;
};

// What the reader leaves, field by field: every value a save's key gives.
std::vector<Seen> State(CInstance* c, double count) {
    std::vector<Seen> s;
    for (const Number& n : Numbers())
        s.push_back({n.key, Num(n.own ? script::Get(c, *n.v, n.element) : script::GetGlobal(*n.v, n.element))});
    s.push_back({"username", Own(c, var::user_name)});
    s.push_back({"iddf", Own(c, var::df_user_id)});
    s.push_back({"challenges", MapValue(var::challenges_completed, "0_0")});
    for (const auto& cell : kCells) s.push_back({"unlocked_" + std::to_string(cell[0]), Cell(cell[0], cell[1])});
    for (const auto& [key, list] : kLists) s.push_back({key, ListText(*list)});
    for (const char* k : kBindNames) s.push_back({k + std::strlen("bind_key_"), MapValue(var::key_map, k)});
    s.push_back({"tournament_maps", Num(count)});
    EachLogValue(c, [&](const std::string& key, const VariableRefEntry& v, int32_t element) {
        s.push_back({key, Num(script::Get(c, v, element))});
    });
    s.push_back({"seed", SeedLine()});
    return s;
}

// A key's line in a save the game wrote: the key, where the line starts and
// where its CR stands.
struct KeyLine {
    std::string key;
    size_t from;
    size_t cr;
};
std::vector<KeyLine> KeyLines(const std::string& bytes) {
    std::vector<KeyLine> lines;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const size_t equals = bytes.find('=', at);
        if (bytes[at] != '[' && equals < end) lines.push_back({bytes.substr(at, equals - at), at, end});
    }
    return lines;
}
// The keys of those lines that `whole` keeps whole.
std::set<std::string> WholeKeys(const std::vector<KeyLine>& lines, const std::function<bool(const KeyLine&)>& whole) {
    std::set<std::string> keys;
    for (const KeyLine& l : lines)
        if (whole(l)) keys.insert(l.key);
    return keys;
}

// Where what a load left differs from what a file whose lines of the keys
// `whole` are whole gives: each of those keys its saved value, every other
// key what `fallback` (a load of a file without it) left; a fresh seed for a
// seed that is not there. One line per field.
std::vector<std::string> Unlike(const std::vector<Seen>& seen, const std::vector<Seen>& saved,
                                const std::vector<Seen>& fallback, const std::set<std::string>& whole) {
    std::vector<std::string> wrong;
    for (size_t i = 0; i < seen.size(); ++i) {
        const bool kept = whole.count(saved[i].key) != 0;
        const std::string& expected = (kept ? saved : fallback)[i].value;
        if (seen[i].value == expected || (!kept && seen[i].key == "seed" && seen[i].value.rfind("int64 ", 0) == 0))
            continue;
        wrong.push_back(seen[i].key + " " + seen[i].value + " (" + (kept ? "saved " : "default ") + expected + ")");
    }
    return wrong;
}

// A save whose only key is the daily runs' list, empty: a load of it leaves
// every other key's default.
const char kDefaultsOnly[] = "[game]\r\nlist=\"\"\r\n";

// A save with progress in every section, as the game's first save on an
// empty save area writes it: the saved values, every counter and statistic
// set, the challenge map down to its first key (a small file).
std::string SaveWithProgress(CInstance* c) {
    SetSavedValues(c);
    SetCounters(c);
    script::Value map, r;
    script::ReadGlobal(var::challenges_completed.slot, *map);
    script::Builtin(c, c, r, game::builtin::ds_map_clear, map);
    SetMapValue(c, var::challenges_completed, "0_0", 1);
    RemoveSave(c);
    SaveNow(c);
    return ReadFile(SavePath(c));
}

// Loads through the creation's reader on the controller of a running game,
// creation's values put back and the copies removed first; what a load of
// the bytes (null: no file) leaves.
struct Loads {
    CInstance* c;
    Creation creation;
    std::vector<Seen> Of(const std::string* bytes) const {
        Restore(c, creation);
        RemoveCopies(c);
        if (bytes)
            WriteSave(c, *bytes);
        else
            RemoveSave(c);
        return State(c, Load(c));
    }
};

// What a load gives for no file, for a file with no key of its own and for
// the whole save.
struct Expected {
    std::vector<Seen> none, defaults, saved;
};
Expected ExpectedOf(const Loads& loads, const std::string& valid) {
    const std::string defaultsOnly = kDefaultsOnly;
    return {loads.Of(nullptr), loads.Of(&defaultsOnly), loads.Of(&valid)};
}

// What a load (just done) of bytes whose lines of the keys `whole` are whole
// got wrong: the branch (no file's when no key line is whole) and the values.
std::vector<std::string> Faults(const std::vector<Seen>& seen, const Expected& e, const std::set<std::string>& whole) {
    std::vector<std::string> wrong = Unlike(seen, e.saved, whole.empty() ? e.none : e.defaults, whole);
    const std::string branch = Branch(), expected = whole.empty() ? "none" : "file";
    if (branch != expected) wrong.insert(wrong.begin(), "the branch " + branch + ", not " + expected);
    return wrong;
}

// Whether the reader takes the bytes whole: the saved file itself. Every part
// of it cut off, a NUL or garbage in its place is damage; a garbage line put
// in may also leave every key readable (then either answer holds).
enum class Whole { kYes, kNo, kEither };

// Every prefix of a saved file, that file with garbage lines put in or a NUL,
// and plain garbage: each loads without an error; every key whose line is
// whole in it loads its saved value and every other key its default, from
// the save-file branch when one key line is whole, else from no file's; a
// damaged one is copied with its bytes and the copy is still those bytes
// after the next save. In one start-up, loading through the creation's
// reader.
TEST(SaveFile, EveryPrefixAndSeededGarbageLoadTheSavedValueOfEveryWholeLine) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        GameHarness& h = run.harness;
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const Expected expected = ExpectedOf(loads, valid);
        const std::vector<KeyLine> lines = KeyLines(valid);
        int32_t reported = 0, tried = 0;
        const auto fail = [&](const std::string& what, const std::string& line) {
            if (++reported <= 12) h.Report(what + ": " + line);
        };
        // `whole`: the keys whose lines are whole in the bytes; null for
        // garbage, whose keys are not known (each takes a default).
        const auto tryBytes = [&](const std::string& what, const std::string& bytes, Whole whole,
                                  const std::set<std::string>* wholeKeys) {
            ++tried;
            const std::vector<Seen> seen = loads.Of(&bytes);
            if (wholeKeys) {
                for (const std::string& w : Faults(seen, expected, *wholeKeys)) fail(what, w);
            } else {
                const std::set<std::string> noKey;
                const std::vector<std::string> wrong = Unlike(seen, expected.saved, expected.defaults, noKey);
                if (!wrong.empty() && !Unlike(seen, expected.saved, expected.none, noKey).empty()) fail(what, wrong[0]);
            }
            const std::string copies = CopyLine(c, bytes);
            const std::string kept =
                whole == Whole::kYes || (whole == Whole::kEither && copies == "copies 0") ? "copies 0" : "copies 1 same";
            if (copies != kept) fail(what, copies);
            if (kept == "copies 0") return;
            SaveNow(c);
            if (CopyLine(c, bytes) != kept) fail(what, "after the next save " + CopyLine(c, bytes));
        };
        // Every prefix up to the collection log's sections; within their few
        // hundred lines of one shape, the cuts at and beside each line end. A
        // line is whole with its closing quote, the CR before which it stands.
        const size_t logFrom = valid.find("[log]");
        const auto nearLineEnd = [&valid](size_t n) {
            for (size_t k = n >= 2 ? n - 2 : 0; k <= n + 1 && k < valid.size(); ++k)
                if (valid[k] == '\n') return true;
            return n == valid.size();
        };
        for (size_t n = 0; n <= valid.size(); ++n)
            if (logFrom == std::string::npos || n <= logFrom + 1 || nearLineEnd(n)) {
                const std::set<std::string> whole = WholeKeys(lines, [n](const KeyLine& l) { return l.cr <= n; });
                tryBytes("prefix " + std::to_string(n), valid.substr(0, n),
                         n == valid.size() ? Whole::kYes : Whole::kNo, &whole);
            }

        std::mt19937 random(66);
        const auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        std::vector<size_t> lineStarts = {0};
        for (size_t i = 0; i + 1 < valid.size(); ++i)
            if (valid[i] == '\n') lineStarts.push_back(i + 1);
        for (int32_t k = 0; k < 30; ++k) {
            std::string bytes(below(400) + 1, '\0');
            for (char& b : bytes) b = char(below(256));
            tryBytes("garbage " + std::to_string(k), bytes, Whole::kNo, nullptr);
        }
        const std::set<std::string> every = WholeKeys(lines, [](const KeyLine&) { return true; });
        for (int32_t k = 0; k < 30; ++k) {
            std::string bytes = valid;
            // Put in from the last place to the first, so each lands at a line start of the saved file.
            std::vector<size_t> at;
            for (uint32_t n = below(3) + 1; n > 0; --n) at.push_back(lineStarts[below(uint32_t(lineStarts.size()))]);
            std::sort(at.rbegin(), at.rend());
            for (size_t place : at) {
                std::string line(below(40) + 1, ' ');
                for (char& b : line) b = char(below(255) + 1);
                for (char& b : line)
                    if (b == '\n') b = 'x';
                if (line[0] == '[') line[0] = 'y';
                bytes.insert(place, line + "\r\n");
            }
            tryBytes("garbage lines " + std::to_string(k), bytes,
                     bytes.find('\0') != std::string::npos ? Whole::kNo : Whole::kEither, &every);
        }
        for (int32_t k = 0; k < 20; ++k) {
            std::string bytes = valid;
            const size_t place = below(uint32_t(bytes.size()));
            bytes.insert(place, 1, '\0');
            // The line the NUL lands in, its line end's CR included, is no longer whole.
            const std::set<std::string> whole =
                WholeKeys(lines, [place](const KeyLine& l) { return place < l.from || place > l.cr; });
            tryBytes("a NUL " + std::to_string(k), bytes, Whole::kNo, &whole);
        }
        RemoveCopies(c);
        h.Report("tried " + std::to_string(tried) + ", " + std::to_string(reported) + " wrong");
    };
    const std::string report = run.Run();
    EXPECT_NE(report.find(", 0 wrong\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(0, 6), "tried ") << report;
}
// --- Damaged files through the start-up ------------------------------------

// Whether the start-up reads the file as a whole save: no copy of it is made.
bool ReadWhole(SaveRun& run) {
    for (const fs::path& p : run.Files(kDamaged)) fs::remove(p);
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame == 0) run.harness.Report(Controller() ? CopyLine(Controller(), "") : "no controller");
    };
    return run.Run() == "copies 0\n";
}

// The bytes with every CR LF a CR alone, as an old editor writes line ends.
std::string CrLineEnds(const std::string& bytes) {
    std::string out;
    for (char ch : bytes)
        if (ch != '\n') out += ch;
    return out;
}

// A saved file met by a real start-up, damaged each way a player's file was
// found: cut in its last line (display, the last key written), cut at a line
// end (its last line gone whole), with a NUL in the middle (in a counter of
// the collection log's), at the start of a key of the log's, in the line
// that opens section game (under which a key that is no key of the game's
// stands) or section log, or in the line end before or after a section's
// head; and each way an edited file may be: a key or a section twice (the
// later value wins, as the reader reads it), a line that is no key, a key
// with no name, a section head that lost its ']' or has more after it, a CR
// alone inside a line or ending every line (the last too), a number that is
// no number (which takes its default). Each is copied aside with its
// bytes, what can be trusted of it is loaded (the whole lines of a section
// whose head was lost in the sections their keys belong to, but the key that
// is not the game's), the console names the file and the copy, and the copy
// stays as it is after the next save, which writes what was loaded and
// nothing of the damage, each section and key once: a file read whole.
TEST(SaveFile, TheStartUpCopiesADamagedFileAsideAndReadsWhatItCan) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_EQ(whole.substr(whole.size() - 20), "display=\"3.000000\"\r\n");
    std::string withNul = whole;
    withNul[withNul.size() / 2] = '\0';
    const size_t nulLine = whole.rfind('\n', whole.size() / 2) + 1;
    ASSERT_EQ(whole.compare(whole.rfind("\n[", nulLine) + 1, 6, "[log]\r"), 0) << whole.substr(nulLine, 40);
    std::string withMine = whole;
    ASSERT_NE(withMine.find("[game]\r\n"), std::string::npos);
    withMine.insert(withMine.find("[game]\r\n") + 8, "mine=\"1\"\r\n");
    const std::string settings = "display 3 sound 7 hearts 5 maps [\"A\",\"C\"] ";
    struct Case {
        const char* name;
        std::string bytes;
        std::string loaded;
    };
    const Case cases[] = {
        {"cut in its last line", whole.substr(0, whole.size() - 3),
         "display 0 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"cut at a line end", WithoutLastLine(whole),
         "display 0 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"a NUL", withNul, settings + kSavedProgress},
        {"a NUL that leaves a key of the log's no name", WithNul(whole, "boss_hits_5=", 0), settings + kSavedProgress},
        {"a NUL in the line that opens game", WithNul(withMine, "[game]", 3), settings + kSavedProgress},
        {"a NUL in the line that opens log", WithNul(whole, "[log]", 2), settings + kSavedProgress},
        {"a NUL in the line end before the line that opens game", WithNul(whole, "\r\n[game]", 1),
         settings + kSavedProgress},
        {"a NUL in the line end after the line that opens game", WithNul(withMine, "[game]\r\n", 7),
         settings + kSavedProgress},
        {"a key twice, the earlier value first", Replaced(whole, "[options]\r\n", "[options]\r\ndisplay=\"1.000000\"\r\n"),
         settings + kSavedProgress},
        {"a section twice", whole + "[options]\r\ndisplay=\"1.000000\"\r\n",
         "display 1 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"a line that is no key", Replaced(whole, "[game]\r\n", "[game]\r\nnot a key\r\n"), settings + kSavedProgress},
        {"a key with no name", Replaced(whole, "[log]\r\n", "[log]\r\n=\"MA==\"\r\n"), settings + kSavedProgress},
        {"a section head that lost its ]", Replaced(whole, "[game]\r\n", "[game\r\n"), settings + kSavedProgress},
        {"more after a section head", Replaced(whole, "[game]\r\n", "[game] hearts\r\n"), settings + kSavedProgress},
        {"a CR alone in a line", Replaced(whole, "hearts=\"5.000000\"\r\n", "hearts=\"5.000000\"\rnot a key\r\n"),
         settings + kSavedProgress},
        {"a number that is no number", Replaced(whole, "hearts=\"5.000000\"", "hearts=\"five\""),
         "display 3 sound 7 hearts 3 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"line ends of a CR alone", CrLineEnds(whole), settings + kSavedProgress},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartFrom(run, save, k.bytes, [&](CInstance* c) {
            run.harness.Report(Branch() + " display " + Global(var::menu_general_index, 0) + " sound " +
                               Global(var::menu_general_index, 3) + " hearts " + Global(var::settings_hearts) +
                               " maps " + ListText(var::maps_list) + " " + Progress(c) + " " + CopyLine(c, k.bytes));
            SetSeedUse(c);
            SaveNow(c);
            run.harness.Report("after the save " + CopyLine(c, k.bytes) + ", " + NotASavesOwn(ReadFile(SavePath(c))));
        });
        EXPECT_EQ(run.Run(), "file " + k.loaded + " copies 1 same\nafter the save copies 1 same, clean\n");
        const std::vector<fs::path> copies = run.Files(kDamaged);
        EXPECT_EQ(copies.size(), 1u);
        if (copies.size() != 1) continue;
        const std::string told = "The save file " + save.string() + " is damaged: a copy of it is kept as " +
                                 copies[0].string() + ", and what could be read of it is loaded\n";
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
        EXPECT_TRUE(ReadWhole(run)) << ReadFile(save);
    }
}

// A binding whose name is none of the key table's, met by a real start-up:
// the file is damaged, so it is copied aside and the console names the
// binding; the binding takes its default key where no other binding holds
// it (the player sees its name), else it stays unbound. The name the game
// writes for an unbound key is its own and no damage. The next save writes
// what was loaded.
TEST(SaveFile, ABindingThatNamesNoKeyIsDamageAndTakesItsDefault) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_NE(whole.find("\r\nup=\"Q\"\r\n"), std::string::npos);
    ASSERT_NE(whole.find("\r\ndown=\"S\"\r\n"), std::string::npos);
    const std::string lower = Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\"q\"");
    struct Case {
        const char* name;
        std::string bytes;
        std::string seen;  // the binding's code and text, the copies, and up's line in the next save
        const char* told;  // the console's line on the binding, or none
    };
    const Case cases[] = {
        {"a lower-case name", lower, "up 87 \"W\" hearts 5 copies 1 same, next up=\"W\"",
         "The key binding up in the save file is \"q\", which names no key: it takes its default, W\n"},
        {"an empty name", Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\"\""),
         "up 87 \"W\" hearts 5 copies 1 same, next up=\"W\"",
         "The key binding up in the save file is \"\", which names no key: it takes its default, W\n"},
        {"a name of no key whose default is another binding's", Replaced(lower, "\r\ndown=\"S\"", "\r\ndown=\"W\""),
         "up -1 \":(\" hearts 5 copies 1 same, next up=\":(\"",
         "The key binding up in the save file is \"q\", which names no key, and its default W is another "
         "binding's: it is left without a key\n"},
        {"the name the game writes for no key", Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\":(\""),
         "up -1 \":(\" hearts 5 copies 0, next up=\":(\"", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartFrom(run, save, k.bytes, [&](CInstance* c) {
            const std::string seen = "up " + Global(var::bind_key_up) + " " + Own(c, var::bind_text_up) + " hearts " +
                                     Global(var::settings_hearts) + " " + CopyLine(c, k.bytes);
            SaveNow(c);
            const std::string next = ReadFile(SavePath(c));
            const size_t at = next.find("\r\nup=");
            const std::string up =
                at == std::string::npos ? "no up" : next.substr(at + 2, next.find("\r\n", at + 2) - at - 2);
            run.harness.Report(seen + ", next " + up);
        });
        EXPECT_EQ(run.Run(), k.seen + "\n");
        const size_t told = run.harness.output.find("The key binding ");
        if (k.told)
            EXPECT_NE(run.harness.output.find(k.told), std::string::npos) << run.harness.output;
        else
            EXPECT_EQ(told, std::string::npos) << run.harness.output;
    }
}

// The bytes with the line of `key` (at a line start) moved to just after the
// head `head`.
std::string MovedUnder(const std::string& bytes, const std::string& key, const std::string& head) {
    std::string out = bytes;
    const size_t at = out.find("\r\n" + key + "=");
    if (at == std::string::npos) return out;
    const size_t end = out.find("\r\n", at + 2);
    const std::string line = out.substr(at + 2, end - at);
    out.erase(at + 2, end - at);
    return Replaced(out, head + "\r\n", head + "\r\n" + line);
}

// A line under a head, as a save holds it.
using HeadLine = std::pair<std::string, std::string>;

// The bytes with a second line of `key` right after its own, holding `value`.
std::string WithLater(const std::string& bytes, const std::string& key, const std::string& value) {
    const size_t at = bytes.find("\r\n" + key + "=");
    if (at == std::string::npos) return bytes;
    const size_t end = bytes.find("\r\n", at + 2) + 2;
    return bytes.substr(0, end) + key + "=\"" + value + "\"\r\n" + bytes.substr(end);
}

// The keys without `less`.
std::set<std::string> Less(std::set<std::string> keys, std::initializer_list<std::string> less) {
    for (const std::string& k : less) keys.erase(k);
    return keys;
}

// The bytes of a save without the lines `lines`, and without a head left
// with none; `missing` gets those of them that are not there.
std::string WithoutLines(const std::string& bytes, const std::vector<HeadLine>& lines, std::vector<HeadLine>& missing) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = bytes.substr(at, end - at);
        if (line[0] == '[' || sections.empty())
            sections.push_back({line[0] == '[' ? line : "", {}});
        if (line[0] != '[') sections.back().second.push_back(line);
    }
    missing.clear();
    for (const HeadLine& l : lines) {
        bool found = false;
        for (auto& [head, under] : sections) {
            const auto place = std::find(under.begin(), under.end(), l.second);
            if (head != l.first || place == under.end()) continue;
            under.erase(place);
            found = true;
            break;
        }
        if (!found) missing.push_back(l);
    }
    std::string out;
    for (const auto& [head, under] : sections) {
        if (under.empty()) continue;
        if (!head.empty()) out += head + "\r\n";
        for (const std::string& l : under) out += l + "\r\n";
    }
    return out;
}

// A table's report: no row wrong, and what each "told " line says on the
// console.
void ExpectRowsAndTold(const std::string& report, const std::string& output) {
    EXPECT_NE(report.find(" rows, 0 wrong\n"), std::string::npos) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("told ", 0) != 0) continue;
        EXPECT_NE(output.find(line.substr(5)), std::string::npos) << line << "\n" << output;
    }
}

// A save with progress in every section (the settings, the tournament's and
// the run's values, the unlocks, seed, user name, tutorial flag, a rebound
// key, and every counter of the collection log and every general statistic
// unlike its default), the game's first save, damaged each way that loses or
// moves whole lines: cut at each of its line ends, a head of each of its five
// sections misspelt by one bit, a key under another of the game's sections,
// its final line feed or its whole last line end lost (the last line whole
// by its closing quote, but not with its value unquoted), every line end a
// CR alone, a key under both its own head and a foreign or another of the
// game's, before it and after it, a key given twice with a later value its
// check refuses (or both values taken, or neither), a binding that names no
// key (which loads its default), a number that is no number, alone or after
// a good one, a key again under a name the reader ends before blanks and
// comment marks; and keys that are not the game's beside such damage, after
// a line with a NUL or one that is no key, under a head of their own that
// also held a key of the game's, or under a misspelt head, with an empty or
// comment value, after a head that lost its '[', with both quote kinds in
// their value, or enough of them to fill a file up to the most a start reads.
// Each loads, on the controller of a running game, every key whose line is
// whole with its saved value and every other key with its default (from no
// file when no key line is whole), and is copied aside with its bytes; the
// next save keeps the copy, holds every key of the game's in its own
// section, each once, keys that are not the game's under the head they
// stood under (where that is known; but those it must leave out to stay
// within what a start reads, which the console names), and nothing of the
// damage, and loads the same again; the save after it still holds those
// keys. The console names each number that is no number.
TEST(SaveFile, ADamagedSaveLoadsTheSavedValueOfEveryKeyWhoseLineIsWhole) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const Expected expected = ExpectedOf(loads, valid);
        for (const Seen& s : expected.saved)
            if (s.key.rfind("stat_", 0) == 0 && s.value == "0") return run.harness.Report("no progress in other");
        const std::vector<KeyLine> lines = KeyLines(valid);
        const std::set<std::string> every = WholeKeys(lines, [](const KeyLine&) { return true; });
        struct Row {
            std::string name;
            std::string bytes;
            std::set<std::string> whole;  // the keys whose lines are whole
            std::vector<HeadLine> kept;   // lines of keys not the game's that the next save keeps
            std::vector<std::string> told = {};  // what the console says of it
            bool mayLack = false;                // the next save may leave out lines of `kept`, naming them
        };
        std::vector<Row> rows;
        for (size_t n = 0; n + 1 < valid.size(); ++n)
            if (valid[n] == '\n')
                rows.push_back({"cut after line " + std::to_string(rows.size() + 1), valid.substr(0, n + 1),
                                WholeKeys(lines, [n](const KeyLine& l) { return l.cr < n; }), {}});
        for (const char* head : {"[options]", "[game]", "[keys]", "[log]", "[other]"}) {
            std::string misspelt = head;
            misspelt[2] ^= 2;  // [game] as [gcme]
            rows.push_back(
                {std::string("the head ") + head + " as " + misspelt, Replaced(valid, head, misspelt), every, {}});
        }
        rows.push_back({"seed under [options]", MovedUnder(valid, "seed", "[options]"), every, {}});
        rows.push_back({"up under [game]", MovedUnder(valid, "up", "[game]"), every, {}});
        rows.push_back({"item_count_0 under [other]", MovedUnder(valid, "item_count_0", "[other]"), every, {}});
        const std::string lostFeed = valid.substr(0, valid.size() - 1);
        rows.push_back({"the final line feed lost", lostFeed, every, {}});
        rows.push_back({"every line end a CR alone", CrLineEnds(valid), every, {}});
        const std::string otherHearts = "hearts=\"2.000000\"\r\n";
        rows.push_back({"hearts under a foreign head after its own", valid + "[gcme]\r\n" + otherHearts, every, {}});
        rows.push_back({"hearts under a foreign head before its own", "[gcme]\r\n" + otherHearts + valid, every, {}});
        rows.push_back({"hearts under [options] after its own",
                        Replaced(valid, "[options]\r\n", "[options]\r\n" + otherHearts), every, {}});
        rows.push_back({"hearts under [keys] before its own", Replaced(valid, "[keys]\r\n", "[keys]\r\n" + otherHearts),
                        every, {}});
        const std::string mine = "mine=\"1\"";
        rows.push_back({"a section of another's beside the damage", "[extra]\r\n" + mine + "\r\n" + lostFeed, every,
                        {{"[extra]", mine}}});
        rows.push_back({"a key not the game's under [game] beside the damage",
                        Replaced(lostFeed, "[game]\r\n", "[game]\r\n" + mine + "\r\n"), every, {{"[game]", mine}}});
        rows.push_back({"a key not the game's under [game] as [gcme]",
                        Replaced(valid, "[game]\r\n", "[gcme]\r\n" + mine + "\r\n"), every, {{"[gcme]", mine}}});
        // The last line whole but for its line end: its quoted value is closed.
        rows.push_back({"the last line's line end lost", valid.substr(0, valid.size() - 2), every, {}});
        {
            const KeyLine& last = lines.back();
            const std::string unquoted = valid.substr(last.from, last.cr - last.from);
            rows.push_back({"an unquoted value ending the file",
                            valid.substr(0, last.from) + Replaced(Replaced(unquoted, "\"", ""), "\"", ""),
                            Less(every, {last.key}), {}});
        }
        // A key given twice: the later line's value one its key's check refuses.
        rows.push_back(
            {"hearts twice, the later out of its range", WithLater(valid, "hearts", "99.000000"), every, {}});
        rows.push_back({"seed twice, the later no run seed", WithLater(valid, "seed", "-5"), every, {}});
        rows.push_back({"up twice, the later empty", WithLater(valid, "up", ""), every, {}});
        rows.push_back({"a counter twice, the later no number", WithLater(valid, "item_count_0", "IQ=="), every, {}});
        rows.push_back(
            {"a list twice, the later no list", WithLater(valid, "unlocked_2", "bm90IGEgbGlzdA=="), every, {}});
        rows.push_back({"challenges twice, the later no map", WithLater(valid, "challenges", "ISEhIQ=="), every, {}});
        rows.push_back({"hearts twice, both usable",
                        WithLater(Replaced(valid, "hearts=\"5.", "hearts=\"2."), "hearts", "5.000000"), every, {}});
        rows.push_back({"hearts twice, neither usable",
                        WithLater(Replaced(valid, "hearts=\"5.", "hearts=\"7."), "hearts", "99.000000"),
                        Less(every, {"hearts"}), {}});
        // A binding that names no key of the key table's: damage, and the binding's default.
        rows.push_back(
            {"up a name of no key", Replaced(valid, "\r\nup=\"Q\"", "\r\nup=\"q\""), Less(every, {"up"}), {}});
        rows.push_back({"up empty", Replaced(valid, "\r\nup=\"Q\"", "\r\nup=\"\""), Less(every, {"up"}), {}});
        // Keys that are not the game's stay under the head they stood under.
        const std::string nulLine = std::string("x\0y", 3) + "\r\n";
        rows.push_back({"a key not the game's after a line with a NUL", "[extra]\r\n" + nulLine + mine + "\r\n" + valid,
                        every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's after a line that is no key",
                        "[extra]\r\nnot a key\r\n" + mine + "\r\n" + valid, every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's under [game] after a line with a NUL",
                        Replaced(valid, "[game]\r\n", "[game]\r\n" + nulLine + mine + "\r\n"), every,
                        {{"[game]", mine}}});
        rows.push_back({"a section of its own with a key named as one of the game's",
                        "[extra]\r\n" + mine + "\r\n" + otherHearts + valid, every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's after a head with a NUL",
                        "[ex" + std::string(1, '\0') + "ra]\r\n" + mine + "\r\n" + valid, every, {}});
        // A number key's value is used only when its whole text reads as a
        // number: a later one that does not loses to the earlier, and one
        // alone is damage and takes its key's default.
        rows.push_back({"hearts twice, the later empty", WithLater(valid, "hearts", ""), every, {}});
        rows.push_back({"display twice, the later a blank", WithLater(valid, "display", " "), every, {}});
        rows.push_back({"seed twice, the later no number", WithLater(valid, "seed", "abc"), every, {}});
        rows.push_back({"difficulty twice, the later a number and more", WithLater(valid, "difficulty", "1x"), every,
                        {}});
        const auto noNumber = [](const char* key, const char* text, const char* instead) {
            return std::string("The key ") + key + " in the save file holds \"" + text +
                   "\", which is no number: " + instead;
        };
        rows.push_back({"hearts empty", Replaced(valid, "hearts=\"5.000000\"", "hearts=\"\""), Less(every, {"hearts"}),
                        {}, {noNumber("hearts", "", "it takes its default, 3")}});
        rows.push_back({"sound a blank", Replaced(valid, "sound=\"7.000000\"", "sound=\" \""), Less(every, {"sound"}),
                        {}, {noNumber("sound", " ", "it takes its default, 20")}});
        rows.push_back({"seed no number", Replaced(valid, "seed=\"999999999\"", "seed=\"abc\""), Less(every, {"seed"}),
                        {}, {noNumber("seed", "abc", "it takes a fresh seed")}});
        rows.push_back({"difficulty a number and more", Replaced(valid, "difficulty=\"2.000000\"", "difficulty=\"5x\""),
                        Less(every, {"difficulty"}), {}, {noNumber("difficulty", "5x", "it takes its default, 1")}});
        // A key's name is the one the reader reads: blanks and comment marks
        // before its '=' are no part of it, so hearts stands twice.
        rows.push_back({"hearts again, its name ended by #",
                        Replaced(valid, "hearts=\"5.000000\"\r\n", "hearts=\"2.000000\"\r\nhearts#=\"5.000000\"\r\n"),
                        every, {}});
        rows.push_back({"hearts again, its name ended by a blank and ;",
                        Replaced(valid, "hearts=\"5.000000\"\r\n", "hearts=\"2.000000\"\r\nhearts ;=\"5.000000\"\r\n"),
                        every, {}});
        // What the reader drops or reads otherwise is damage, and only the
        // copy keeps it: a key with nothing but a blank or a comment after
        // its '=', or a key after a head that lost its '['.
        rows.push_back({"a key not the game's with an empty value",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmine=\r\n"), every, {}});
        rows.push_back({"a key not the game's with a comment for its value",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmine= ;c\r\n"), every, {}});
        rows.push_back({"a key not the game's after a head that lost its [",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmods]\r\n" + mine + "\r\n"), every, {}});
        // A value with both quote kinds, which stands without quotes, is
        // written so and reads back the same.
        const std::string bothQuotes = "theirs=it's \"me\"";
        rows.push_back({"a value not the game's with both quote kinds", "[extra]\r\n" + bothQuotes + "\r\n" + lostFeed,
                        every, {{"[extra]", bothQuotes}}});
        // A file just under the most a start reads, of keys that are not the
        // game's and one of the game's: the next save, with every key of the
        // game's, leaves out what does not fit (here the last keys) and the
        // console names it; the copy keeps it.
        {
            const std::string filler(1000, 'x');
            const auto key = [](int32_t n) {
                char text[16];
                std::snprintf(text, sizeof text, "k%04d", n);
                return std::string(text);
            };
            const auto line = [&](int32_t n) { return key(n) + "=\"" + filler + "\""; };
            std::string big = "[game]\r\nhearts=\"5.000000\"\r\n[mods]\r\n";
            int32_t n = 0;
            while (big.size() + line(n).size() + 2 < 4u * 1024 * 1024 - 64) big += line(n++) + "\r\n";
            std::vector<HeadLine> all;
            for (int32_t k = 0; k < n; ++k) all.push_back({"[mods]", line(k)});
            rows.push_back({"just under the most a start reads, with one key of the game's", big, {"hearts"}, all,
                            {" bytes, more than the 4194304 a start reads: it is saved without the keys that are not "
                             "the game's [mods] k"},
                            true});
        }
        // A head with no name is damage: the keys of the game's after it go
        // to their own sections, and only the copy keeps the others.
        rows.push_back({"a head with no name", Replaced(valid, "[game]\r\n", "[]\r\n" + mine + "\r\n"), every, {}});
        // A number is decimal: a hexadecimal text is no number, alone (its
        // key's default) or after a good one (which wins).
        rows.push_back({"music hexadecimal", WithValue(valid, "music", "0x10"), Less(every, {"music"}), {},
                        {noNumber("music", "0x10", "it takes its default, 12")}});
        rows.push_back({"hearts a hexadecimal fraction", WithValue(valid, "hearts", "0x1p1"), Less(every, {"hearts"}),
                        {}, {noNumber("hearts", "0x1p1", "it takes its default, 3")}});
        rows.push_back({"seed twice, the later hexadecimal", WithLater(valid, "seed", "0x10"), every, {}});
        // A counter or statistic is used only when its decoded text is a
        // finite number (or "NaN"): any other takes its default, 0, and the
        // console names the key; of two lines, the later usable one wins.
        {
            const std::string digits(10000, '9');
            for (const std::string& text : {std::string("abc"), std::string(), std::string(" "), std::string("nan"),
                                            std::string("0x10"), std::string("5x"), std::string("1e999"), digits}) {
                const std::string stored = Encoded(c, text);
                const auto shown = [](const std::string& t) {
                    return t.size() <= 64 ? t : t.substr(0, 64) + "... (" + std::to_string(t.size()) + " bytes)";
                };
                rows.push_back({"stat_3 holding \"" + shown(text) + "\"", WithValue(valid, "stat_3", stored),
                                Less(every, {"stat_3"}),
                                {},
                                {"The key stat_3 in the save file holds \"" + shown(stored) + "\" (\"" + shown(text) +
                                 "\" decoded), which is no number: it takes its default, 0"}});
            }
            rows.push_back({"stat_3 twice, the later too large", WithLater(valid, "stat_3", Encoded(c, "1e999")),
                            every, {}});
            rows.push_back({"item_count_0 twice, the later a number and more",
                            WithLater(valid, "item_count_0", Encoded(c, "5x")), every, {}});
        }
        // Each row that goes wrong, with the first thing wrong and how many more.
        int32_t wrongRows = 0, faults = 0;
        std::string first;
        const auto fail = [&](const std::string& line) {
            if (faults++ == 0) first = line;
        };
        for (const Row& r : rows) {
            const std::vector<Seen> loaded = loads.Of(&r.bytes);
            for (const std::string& w : Faults(loaded, expected, r.whole)) fail(w);
            if (CopyLine(c, r.bytes) != "copies 1 same") fail(CopyLine(c, r.bytes));
            CompleteCreation(c);
            SaveNow(c);
            std::vector<HeadLine> missing, lacked;
            const std::string next = WithoutLines(ReadFile(SavePath(c)), r.kept, missing);
            for (const HeadLine& m : missing) {
                if (!r.mayLack) fail("the next save lacks " + m.first + m.second);
                // Each key left out is named on the console.
                if (r.mayLack) run.harness.Report("told " + m.first + " " + m.second.substr(0, m.second.find('=')));
            }
            if (r.mayLack && missing.empty()) fail("the next save left out nothing");
            if (NotASavesOwn(next) != "clean") fail("the next save holds " + NotASavesOwn(next));
            Restore(c, loads.creation);
            const std::vector<Seen> again = State(c, Load(c));
            if (Branch() != "file") fail("the next save read as " + Branch());
            if (CopyLine(c, r.bytes) != "copies 1 same") fail("the next save read: " + CopyLine(c, r.bytes));
            for (size_t i = 0; i < again.size(); ++i)
                if (again[i].value != loaded[i].value && !(again[i].key == "iddf" && loaded[i].value == "0"))
                    fail("the next save gives " + again[i].key + " " + again[i].value + " for " + loaded[i].value);
            // And the save after it.
            CompleteCreation(c);
            SaveNow(c);
            WithoutLines(ReadFile(SavePath(c)), r.kept, lacked);
            if (lacked != missing) fail("the save after the next lacks " + std::to_string(lacked.size()) + " lines");
            if (faults == 0) continue;
            ++wrongRows;
            run.harness.Report(r.name + ": " + first +
                               (faults > 1 ? " and " + std::to_string(faults - 1) + " more" : ""));
            faults = 0;
        }
        RemoveCopies(c);
        run.harness.Report(std::to_string(rows.size()) + " rows, " + std::to_string(wrongRows) + " wrong");
        // What the console must have said, for the test to look for in its output.
        for (const Row& r : rows)
            for (const std::string& t : r.told) run.harness.Report("told " + t);
    };
    ExpectRowsAndTold(run.Run(), run.harness.output);
}

// --- A file changed while the game runs ------------------------------------

// A save file that the start read whole, changed while the game runs (by an
// editor, a mod tool, a copy from elsewhere), met by a save, which reads it
// as a start does: lines appended that the reader would join into a head's
// or a key's name or cut, lines appended that are whole, a file cut at a line
// end, emptied or no save at all, a counter or a number that is no number, a
// head with no name, a symbolic link in its place, a file larger than any
// save. A damaged file is kept as a copy first, with its bytes, and the
// console names the file and the copy; a link is named and replaced, the
// large file set aside whole. The save holds every key of the game's in its
// own section, each once, and of the keys that are not the game's those
// whose lines were whole, under the head they stood under, and nothing of
// the damage; the next start reads it whole (no new copy) with the run's
// values.
TEST(SaveFile, ASaveReadsAFileChangedWhileTheGameRunsAsAStartReadsIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const fs::path path = SavePath(c);
        const std::string target = path.parent_path().string() + "/elsewhere.sav";
        enum class Copy { kNone, kSame, kMoved };
        const std::string changed = " changed while the game ran and is damaged: a copy of it is kept as ";
        const std::string keeps = changed + "%c, and the save keeps what could be read of it";
        const std::string nothing =
            changed + "%c; nothing in it could be read, so the save writes only the game's values";
        constexpr uintmax_t kLarge = 4 * 1024 * 1024 + 1;
        struct Row {
            std::string name;
            std::string bytes;  // what the file holds after the change
            Copy copy;
            std::vector<HeadLine> kept;  // lines of keys not the game's the save keeps
            std::string told;            // what the console says after "The save file <path>" (%c the copy)
            std::function<void()> change = {};  // a change other than writing `bytes`
            std::string start = {};             // the file the start read, when not the whole save
        };
        const std::string cut = WithoutLastLine(valid);
        const std::vector<Row> rows = {
            {"a head and a key name that would span lines, appended",
             valid + "[mods2\r\nmine2=\"2\"\r\n[mods3]\r\nmine3=\"3\"\r\nempty=\r\nmine4=\"4", Copy::kSame,
             {{"[mods3]", "mine3=\"3\""}}, keeps},
            {"a line without = before a key, appended", valid + "[mods]\r\nnote without eq\r\nmine5=\"5\"\r\n",
             Copy::kSame, {{"[mods]", "mine5=\"5\""}}, keeps},
            {"a section of another's, appended whole", valid + "[mods]\r\nmine=\"1\"\r\n", Copy::kNone,
             {{"[mods]", "mine=\"1\""}}, ""},
            {"cut at a line end", cut, Copy::kSame, {}, keeps},
            {"a NUL in a line", WithNul(valid, "sound=\"7", 8), Copy::kSame, {}, keeps},
            {"emptied", "", Copy::kSame, {}, nothing},
            {"no save", "hello\r\nworld\r\n", Copy::kSame, {}, nothing},
            {"a statistic that is no number", WithValue(valid, "stat_3", Encoded(c, "abc")), Copy::kSame, {}, keeps},
            {"a number in hexadecimal", WithValue(valid, "music", "0x10"), Copy::kSame, {}, keeps},
            {"a head with no name, appended with a key", valid + "[]\r\nmine=\"1\"\r\n", Copy::kSame, {}, keeps},
            {"a symbolic link in its place", "", Copy::kNone, {},
             " was a symbolic link, which the game does not follow: what it pointed to was not read, and the save "
             "put a file of its own in the link's place",
             [&] {
                 std::ofstream(target, std::ios::binary | std::ios::trunc) << valid;
                 fs::remove(path);
                 fs::create_symlink(target, path);
             }},
            {"larger than any save", "", Copy::kMoved, {},
             " is " + std::to_string(kLarge) + " bytes, more than any save holds: it is set aside as %c, and the save "
                                               "puts a file of its own in its place",
             [&] {
                 fs::resize_file(path, 0);
                 fs::resize_file(path, kLarge);
             }},
            // The start read a damaged file (and kept its copy): while the
            // file holds what the start read, the save starts from what was
            // loaded; a change to it is met as any other.
            {"a damaged start, the file left as it was", cut, Copy::kNone, {}, "", {}, cut},
            {"a damaged start, a section of another's appended", cut + "[mods]\r\nmine=\"1\"\r\n", Copy::kSame,
             {{"[mods]", "mine=\"1\""}}, keeps, {}, cut},
        };
        int32_t wrong = 0;
        for (const Row& r : rows) {
            std::vector<std::string> faults;
            const std::string& start = r.start.empty() ? valid : r.start;
            const std::vector<Seen> loaded = loads.Of(&start);
            const size_t atStart = r.start.empty() ? 0 : 1;
            if (Branch() != "file" || DamagedCopies(c).size() != atStart) faults.push_back("the start read " + Branch());
            const std::vector<fs::path> startCopies = DamagedCopies(c);
            CompleteCreation(c);
            if (r.change)
                r.change();
            else
                std::ofstream(path, std::ios::binary | std::ios::trunc) << r.bytes;
            SaveNow(c);
            // The copies this save made.
            std::vector<fs::path> copies;
            for (const fs::path& p : DamagedCopies(c))
                if (std::find(startCopies.begin(), startCopies.end(), p) == startCopies.end()) copies.push_back(p);
            const size_t count = atStart + (r.copy == Copy::kNone ? 0 : 1);
            if (copies.size() + atStart != count) faults.push_back(std::to_string(copies.size()) + " copies");
            if (r.copy == Copy::kSame && copies.size() == 1 && ReadFile(copies[0]) != r.bytes)
                faults.push_back("the copy is not the changed file");
            if (r.copy == Copy::kMoved && copies.size() == 1 && fs::file_size(copies[0]) != kLarge)
                faults.push_back("the copy is not the large file");
            if (r.change && fs::exists(target) && ReadFile(target) != valid) faults.push_back("the link's target changed");
            if (!fs::is_regular_file(fs::symlink_status(path))) faults.push_back("no file of the save's own");
            std::vector<HeadLine> missing;
            const std::string next = WithoutLines(ReadFile(path), r.kept, missing);
            for (const HeadLine& m : missing) faults.push_back("the save lacks " + m.first + m.second);
            if (NotASavesOwn(next) != "clean") faults.push_back("the save holds " + NotASavesOwn(next));
            if (!r.told.empty()) {
                std::string told = "The save file " + path.string() + r.told;
                if (const size_t at = told.find("%c"); at != std::string::npos)
                    told.replace(at, 2, copies.size() == 1 ? copies[0].string() : "?");
                run.harness.Report("told " + told);
            }
            // The next start: the file whole, with the run's values.
            Restore(c, loads.creation);
            const std::vector<Seen> again = State(c, Load(c));
            if (Branch() != "file") faults.push_back("the next start read " + Branch());
            if (DamagedCopies(c).size() != count) faults.push_back("the next start made a copy");
            for (size_t i = 0; i < again.size(); ++i)
                if (again[i].value != loaded[i].value)
                    faults.push_back("the next start gives " + again[i].key + " " + again[i].value + " for " +
                                     loaded[i].value);
            std::error_code ignored;
            fs::remove(target, ignored);
            if (faults.empty()) continue;
            ++wrong;
            run.harness.Report(r.name + ": " + faults[0] +
                               (faults.size() > 1 ? " and " + std::to_string(faults.size() - 1) + " more" : ""));
        }
        RemoveCopies(c);
        run.harness.Report(std::to_string(rows.size()) + " rows, " + std::to_string(wrong) + " wrong");
    });
    ExpectRowsAndTold(run.Run(), run.harness.output);
}

// A statistic and a counter whose stored texts are exactly "NaN" (what the
// game writes for no number) load as no number, and no number reaches an
// unlock's bound: the start's unlock rules open neither the weapon that
// statistic 3 earns at 20 nor the item 200 kills of enemy 1 earn, and the
// save lists nothing more.
TEST(SaveFile, ACountThatIsNoNumberUnlocksNothing) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const std::string bytes = WithValue(WithValue(whole, "stat_3", "TmFO"), "enm_kills_1", "TmFO");
    ASSERT_NE(bytes.find("\r\nenm_kills_1=\"TmFO\"\r\n"), std::string::npos);
    const auto line = [](const std::string& file, const std::string& key) {
        const size_t at = file.find("\r\n" + key + "=");
        return at == std::string::npos ? std::string() : file.substr(at + 2, file.find("\r\n", at + 2) - at - 2);
    };
    StartFrom(run, save, bytes, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, "") + " stat " + Num(script::Get(c, var::other_stat, 3)) + " kills " +
                           Num(script::Get(c, var::col_enm, script::Element(1, 1))) + " weapons " +
                           ListText(var::log_unlocked_weapons) + " items " + ListText(var::log_unlocked_items) +
                           " locked " + Cell(3, 42) + " " + Cell(0, 57));
        SaveNow(c);
        const std::string saved = ReadFile(SavePath(c));
        for (const char* key : {"unlocked_0", "unlocked_3", "stat_3", "enm_kills_1"})
            if (line(saved, key) != line(bytes, key)) run.harness.Report(line(saved, key) + " saved for " + line(bytes, key));
    });
    EXPECT_EQ(run.Run(), "copies 0 stat nan kills nan weapons [0] items [1,2] locked 1 1\n");
}

// A file changed while the game runs into a damaged one, whose copy cannot
// be written when a save meets it: that save writes nothing, so the file
// stays as it is, and the console says why; the next save, which can keep
// the copy, saves the game.
TEST(SaveFile, ASaveThatCannotCopyAFileChangedWhileTheGameRunsLeavesItAsItIs) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const std::string cut = WithoutLastLine(whole);
    StartFrom(run, save, whole, [&](CInstance* c) {
        std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << cut;
        // Every file the save area would take fails as it is written: the copy first.
        const SaveWriteStepHook before = LoadSave_SetBeforeCommitHook([] { return false; });
        SaveNow(c);
        LoadSave_SetBeforeCommitHook(before);
        run.harness.Report(std::string(ReadFile(SavePath(c)) == cut ? "the file as it was" : "the file changed") +
                           ", " + CopyLine(c, cut));
        SaveNow(c);
        run.harness.Report(CopyLine(c, cut) + ", " + NotASavesOwn(ReadFile(SavePath(c))));
    });
    EXPECT_EQ(run.Run(), "the file as it was, copies 0\ncopies 1 same, clean\n");
    const std::string told = "The save file " + save.string() +
                             " changed while the game ran and is damaged, and no copy of it could be kept in " +
                             save.parent_path().string() + "/: this save does not replace it\nUnable to save the game to " +
                             save.string() + ": the file there stays as it was\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
}

// Lines that the reader would join into a head's name and a key's, or cut,
// appended to the save while the runner runs. The console names the damaged
// file and its copy, which holds the changed bytes; the save holds the whole
// lines' key that is not the game's under its head and nothing of the damage;
// the next start reads it whole, with the saved values, and makes no copy.
TEST(SaveFile, AFileChangedWhileTheRunnerRunsIsKeptAsACopyAndSavedWhole) {
    SaveRun run;
    const fs::path save = FirstSavePath(run);
    ASSERT_FALSE(save.empty());
    const std::string before = ReadFile(save);
    const std::string appended = "[mods2\r\nmine2=\"2\"\r\n[mods3]\r\nmine3=\"3\"\r\nempty=\r\nmine4=\"4";
    const RunnerEnd end =
        ChangeWhileTheRunnerRuns(run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::app) << appended; });
    ASSERT_TRUE(end.read) << "the runner never read its save\n" << end.output;
    ExpectSavedAtTheEnd(end);
    const std::string& output = end.output;
    const std::vector<fs::path> copies = run.Files(kDamaged);
    ASSERT_EQ(copies.size(), 1u) << output;
    EXPECT_EQ(ReadFile(copies[0]), before + appended);
    EXPECT_NE(output.find("The save file " + save.string() + " changed while the game ran and is damaged: a copy of it "
                          "is kept as " + copies[0].string() + ", and the save keeps what could be read of it\n"),
              std::string::npos)
        << output;
    std::vector<HeadLine> missing;
    const std::string saved = ReadFile(save);
    EXPECT_EQ(NotASavesOwn(WithoutLines(saved, {{"[mods3]", "mine3=\"3\""}}, missing)), "clean") << saved;
    EXPECT_TRUE(missing.empty()) << saved;
    // The next start.
    AtFirstFrame(run, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, before + appended) + " " + Branch() + " hearts " +
                           Global(var::settings_hearts) + " " + Progress(c));
    });
    EXPECT_EQ(run.Run(), "copies 1 same file hearts 5 " + std::string(kSavedProgress) + "\n");
    EXPECT_EQ(run.harness.output.find("is damaged"), std::string::npos) << run.harness.output;
}

// The save emptied while the runner runs (a tool that truncated it and
// stopped): the end's save keeps a copy of it and, starting from nothing,
// writes the game's values with the days played that the game holds, as the
// daily runs' record writes them, so the next start reads the file whole and
// offers none of those days' seeds again.
TEST(SaveFile, ASaveOfAFileEmptiedWhileTheRunnerRunsKeepsTheDaysPlayed) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        SetSavedValues(c);
        ClearList(c, var::daily_played_list);
        script::Value list, r;
        script::ReadGlobal(var::daily_played_list.slot, *list);
        for (const char* day : kDaysPlayed) script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
        script::Script(c, c, r, game::row::SaveDailyRun);
        SaveNow(c);
    });
    EXPECT_EQ(run.Run(), "");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_NE(ReadFile(save).find("\r\nlist=\""), std::string::npos);
    const RunnerEnd end = ChangeWhileTheRunnerRuns(run, save, [&] { fs::resize_file(save, 0); });
    ExpectSavedAtTheEnd(end);
    const std::vector<fs::path> copies = run.Files(kDamaged);
    ASSERT_EQ(copies.size(), 1u) << end.output;
    EXPECT_EQ(ReadFile(copies[0]), "");
    EXPECT_NE(end.output.find("The save file " + save.string() +
                              " changed while the game ran and is damaged: a copy of it is kept as " +
                              copies[0].string() + "; nothing in it could be read, so the save writes only the "
                                                   "game's values\n"),
              std::string::npos)
        << end.output;
    const std::string saved = ReadFile(save);
    EXPECT_EQ(NotASavesOwn(saved), "clean") << saved;
    AtFirstFrame(run, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, "") + " " + Branch() + " days " + ListText(var::daily_played_list) +
                           " hearts " + Global(var::settings_hearts) + " " + Progress(c));
    });
    EXPECT_EQ(run.Run(), "copies 1 same file days " + std::string(kDaysPlayedList) + " hearts 5 " + kSavedProgress +
                             "\n");
    EXPECT_EQ(run.harness.output.find("is damaged"), std::string::npos) << run.harness.output;
}

// A value that is no number written into the save while the runner runs: a
// statistic's (the base64 of a text that is no number) and an option's. The
// end's save keeps a copy of the file and names the key as a start names it;
// the game keeps its own value, which the save writes and the next start
// loads.
TEST(SaveFile, ASaveNamesEachKeyWhoseValueIsNoNumberInAFileChangedWhileTheRunnerRuns) {
    struct Case {
        const char* key;
        const char* value;
        const char* told;  // after "The key <key> in the save file holds "
    };
    const Case cases[] = {
        {"stat_3", "YWJj", "\"YWJj\" (\"abc\" decoded), which is no number: the game keeps its own value\n"},
        {"music", "0x10", "\"0x10\", which is no number: the game keeps its own value\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        SaveRun run;
        FirstSave(run, run.folder + "/first_save_bytes", [](CInstance* c) { script::Set(c, var::other_stat, 4, 3); });
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string changed = WithValue(ReadFile(save), k.key, k.value);
        ASSERT_NE(changed, ReadFile(save));
        const RunnerEnd end = ChangeWhileTheRunnerRuns(
            run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::trunc) << changed; });
        ExpectSavedAtTheEnd(end);
        EXPECT_NE(end.output.find("The key " + std::string(k.key) + " in the save file holds " + k.told),
                  std::string::npos)
            << end.output;
        const std::vector<fs::path> copies = run.Files(kDamaged);
        ASSERT_EQ(copies.size(), 1u) << end.output;
        EXPECT_EQ(ReadFile(copies[0]), changed);
        for (const fs::path& p : copies) fs::remove(p);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " stat " +
                               Num(script::Get(c, var::other_stat, 3)) + " music " +
                               Global(var::menu_general_index, 4));
        });
        EXPECT_EQ(run.Run(), "copies 0 file stat 4 music 15\n");
    }
}

// A save that is a symbolic link is taken as no file: it is not read and
// nothing it points at is copied into the save area; the next save puts a
// file of its own in its place and leaves the target as it was.
TEST(SaveFile, ASaveThatIsASymbolicLinkIsTakenAsNoFile) {
    SaveRun run;
    const std::string target = run.folder + "/target";
    const std::string targetBytes = FirstSave(run, target);
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    fs::remove(saves[0]);
    fs::create_symlink(target, saves[0]);
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " display " + Global(var::menu_general_index, 0) + " " + CopyLine(c, ""));
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(), "none display 0 copies 0\n");
    const std::string told = LinkNotFollowed(saves[0]) +
                             ", the game starts from its defaults, and the next save puts a file of its own in the "
                             "link's place\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
    EXPECT_EQ(ReadFile(target), targetBytes);
    EXPECT_FALSE(fs::is_symlink(saves[0]));
    EXPECT_TRUE(fs::is_regular_file(saves[0]));
    EXPECT_EQ(ReadFile(saves[0]).find("display=\"3.000000\""), std::string::npos);
}

// A save area that cannot be written (a file stands where its folder would
// be made, or a link that points nowhere is its folder) is named on the
// console at start, and every save that does not reach the file says so,
// naming the file.
TEST(SaveFile, AnUnwritableSaveAreaAndAFailedSaveAreNamedOnTheConsole) {
    struct Case {
        const char* name;
        bool dangling;  // else a file where the data folder would be
    };
    for (const Case k : {Case{"a file in the way", false}, Case{"a link that points nowhere", true}}) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string blocked = run.folder + "/blocked";
        if (k.dangling) {
            fs::create_directory(blocked);
            fs::create_symlink(run.folder + "/nowhere", blocked + "/game");
        } else {
            std::ofstream(blocked) << "a file, not a folder";
        }
        EnvSetting dataHome{"XDG_DATA_HOME", blocked};
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            CInstance* c = Controller();
            if (!c) return run.harness.Report("no controller");
            run.harness.Report(SavePath(c));
            SaveNow(c);
            SaveNow(c);
        };
        const std::string report = run.Run();
        const std::string savePath = report.substr(0, report.find('\n'));
        ASSERT_EQ(savePath.rfind(blocked + "/", 0), 0u) << report;
        const std::string area = savePath.substr(0, savePath.rfind('/') + 1);
        EXPECT_NE(run.harness.output.find("The save area " + area + " cannot be written: nothing the game saves will be kept\n"),
                  std::string::npos)
            << run.harness.output;
        // Said once, though the game's end saves again.
        const std::string failed = "Unable to save the game to " + savePath + ": no save file is there\n";
        const size_t first = run.harness.output.find(failed);
        EXPECT_NE(first, std::string::npos) << run.harness.output;
        EXPECT_EQ(run.harness.output.find("Unable to save", first + 1), std::string::npos) << run.harness.output;
        EXPECT_FALSE(fs::exists(run.folder + "/nowhere"));
    }
}

}  // namespace savefiletest
