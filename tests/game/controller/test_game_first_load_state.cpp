// The controller's first state through the real start-up, in a save area of
// the test's own: the template mod of a first start, the mods list's name
// filter, a mods folder that is never written over, the counts the mods
// enlarge, and the second step's logo, chime and main menu.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/controller/FirstLoadSupport.h"

namespace first_load {

using gameharness::GameHarness;
namespace var = game::var;

double ListSize(const VariableRefEntry& v) {
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    return script::BuiltinReal(nullptr, nullptr, game::builtin::ds_list_size, list);
}

// What the first step left: the flags, the counts and the lists.
std::string AfterTheFirstStep(CInstance* c) {
    return "create_custom_mod " + Num(script::Get(c, var::create_custom_mod)) + ", mods_loaded " +
           Num(script::Get(c, var::mods_loaded)) + ", state " + Num(script::Get(c, var::state)) + ", max_skins " +
           Num(script::GetGlobal(var::max_skins)) + ", additional_characters " +
           Num(script::GetGlobal(var::additional_characters)) + ", pages " +
           Num(script::Get(c, var::collectibles_pages, 4)) + ", lists " + Num(ListSize(var::custom_characters_list)) +
           " " + Num(ListSize(var::ugc_items));
}

const char* const kTemplate =
    "; You can create your own custom character with unique visuals,\\r\\n"
    "; sounds and characteristics. For more information,\\r\\n"
    "; please visit ";

// A first start (no save file, no mods folder) writes the template mod, and
// the same step reads the new list and loads "custom"; without Steam no
// Workshop item is asked for. The maker's page is a setting.
TEST(GameFirstLoadState, AFirstStartWritesTheTemplateModAndLoadsIt) {
    struct Case {
        const char* page;
        const char* shown;
    };
    for (const Case& c : {Case{nullptr, "https://quillfray.example/mods"},
                          Case{"https://mods.quillfray.example/guide", "https://mods.quillfray.example/guide"}}) {
        SCOPED_TRACE(c.shown);
        FirstLoadRun run(c.page);
        run.harness.beforeFrame = [&](int32_t frame) {
            CInstance* ctrl = Controller();
            if (!ctrl) return run.harness.Report("no controller");
            if (frame == 0) {
                run.harness.Report("before: create_custom_mod " + Num(script::Get(ctrl, var::create_custom_mod)) +
                                   ", mods folder " + Bytes(SavePath("/mods/mods.txt")));
                return;
            }
            if (frame != 1) return;
            run.harness.Report("mods.txt " + Bytes(SavePath("/mods/mods.txt")));
            run.harness.Report("config.ini " + Bytes(SavePath("/mods/custom/config.ini")));
            run.harness.Report("loaded" + ModLoads());
            run.harness.Report(AfterTheFirstStep(ctrl));
        };
        EXPECT_EQ(run.Run(2), std::string("before: create_custom_mod 0, mods folder (none)\n"
                                          "mods.txt custom\n"
                                          "config.ini ") +
                                  kTemplate + c.shown +
                                  "\n"
                                  "loaded custom|<game>/mods/custom|0\n"
                                  "create_custom_mod 0, mods_loaded 1, state 1209, max_skins 10, "
                                  "additional_characters 1, pages 1, lists 1 0\n")
            << run.harness.output;
    }
}

// Lines of ASCII letters, digits and underscores name mods, in the list's
// order; comments, blank lines and lines with a space, a hyphen, a dot, a
// slash, a tab or a non-ASCII letter are skipped. An existing mods folder
// gets no template.
TEST(GameFirstLoadState, TheModsListLoadsOnlyNamesOfLettersDigitsAndUnderscores) {
    FirstLoadRun run;
    run.files = {{"/mods/mods.txt",
                  "my_mod2\n; a comment\n\nCustom\nhas space\nhy-phen\ncaf\xC3\xA9\n_\na.b\n..\n../up\nx/y\n"
                  "tab\tx\n lead\ntrail \n#hash\n__init__\nUPPER_lower_09\nlast_one"}};
    for (const char* name : {"my_mod2", "Custom", "_", "__init__", "UPPER_lower_09", "last_one"})
        run.files.push_back({std::string("/mods/") + name + "/config.ini", ""});
    run.harness.beforeFrame = [&](int32_t frame) {
        CInstance* ctrl = Controller();
        if (frame != 1 || !ctrl) return;
        run.harness.Report("loaded" + ModLoads());
        run.harness.Report(AfterTheFirstStep(ctrl));
        run.harness.Report("template " + Bytes(SavePath("/mods/custom/config.ini")));
    };
    EXPECT_EQ(run.Run(2),
              "loaded my_mod2|<game>/mods/my_mod2|0 Custom|<game>/mods/Custom|0 _|<game>/mods/_|0 "
              "__init__|<game>/mods/__init__|0 UPPER_lower_09|<game>/mods/UPPER_lower_09|0 "
              "last_one|<game>/mods/last_one|0\n"
              "create_custom_mod 0, mods_loaded 1, state 1209, max_skins 15, additional_characters 6, pages 2, "
              "lists 6 0\n"
              "template (none)\n")
        << run.harness.output;
}

// The template is written only when asked for and no mods folder exists; the
// flag is cleared either way. A save file marks a start as not the first.
TEST(GameFirstLoadState, AnExistingModsFolderIsNeverWrittenOver) {
    struct Case {
        const char* name;
        bool saveFile;
        bool modsFolder;
        double flag;  // create_custom_mod as the save file leaves it
        const char* expected;
    };
    const Case cases[] = {
        {"asked, mods folder present", true, true, 1,
         "mods.txt mine\\n, config.ini keep, loaded mine|<game>/mods/mine|0, flag 0"},
        {"first start, mods folder present", false, true, 0,
         "mods.txt mine\\n, config.ini keep, loaded mine|<game>/mods/mine|0, flag 0"},
        {"not asked, no mods folder", true, false, 0, "mods.txt (none), config.ini (none), loaded none, flag 0"},
        {"asked, no mods folder", true, false, 1,
         "mods.txt custom, config.ini written, loaded custom|<game>/mods/custom|0, flag 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstLoadRun run;
        if (c.saveFile) run.files.push_back({"gamedata.sav", "[game]\r\ncreate_custom_mod=\"0.000000\"\r\n"});
        if (c.modsFolder) {
            run.files.push_back({"/mods/mods.txt", "mine\n"});
            run.files.push_back({"/mods/custom/config.ini", "keep"});
        }
        run.harness.beforeFrame = [&](int32_t frame) {
            CInstance* ctrl = Controller();
            if (!ctrl) return;
            if (frame == 0) script::Set(ctrl, var::create_custom_mod, c.flag);
            if (frame != 1) return;
            std::string config = Bytes(SavePath("/mods/custom/config.ini"));
            if (config.rfind("; You can create", 0) == 0) config = "written";
            run.harness.Report("mods.txt " + Bytes(SavePath("/mods/mods.txt")) + ", config.ini " + config + ", loaded" +
                               ModLoads() + ", flag " + Num(script::Get(ctrl, var::create_custom_mod)));
        };
        EXPECT_EQ(run.Run(2), std::string(c.expected) + "\n") << run.harness.output;
    }
}

// Each mod is one more skin and character, and the characters' log has
// ceil(max(1, entries + mods) / 12) pages: at least one, even with no entries.
TEST(GameFirstLoadState, TheModsEnlargeTheSkinsTheCharactersAndTheirLogPages) {
    struct Case {
        double entries;
        int32_t mods;
        double pages;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{10, 0, 1}, Case{10, 2, 1}, Case{10, 3, 2}, Case{0, 1, 1},
                          Case{23, 1, 2}, Case{24, 1, 3}, Case{12, 0, 1}}) {
        SCOPED_TRACE(Num(c.entries) + " entries, " + std::to_string(c.mods) + " mods");
        FirstLoadRun run;
        std::string list;
        run.files = {};
        for (int32_t i = 0; i < c.mods; ++i) {
            list += "mod" + std::to_string(i) + "\n";
            run.files.push_back({"/mods/mod" + std::to_string(i) + "/config.ini", ""});
        }
        run.files.push_back({"/mods/mods.txt", list});
        run.harness.beforeFrame = [&](int32_t frame) {
            CInstance* ctrl = Controller();
            if (!ctrl) return;
            if (frame == 0) {
                gametest::SetBuiltInHeroes(ctrl, c.entries);
                script::SetGlobal(var::max_skins, 9);
                script::SetGlobal(var::additional_characters, 2);
            }
            if (frame == 1)
                run.harness.Report(Num(script::GetGlobal(var::max_skins)) + " " +
                                   Num(script::GetGlobal(var::additional_characters)) + " " +
                                   Num(script::Get(ctrl, var::collectibles_pages, 4)));
        };
        EXPECT_EQ(run.Run(2), Num(9 + c.mods) + " " + Num(2 + c.mods) + " " + Num(c.pages) + "\n")
            << run.harness.output;
    }
}

// The second step: the logo at (272, 150), depth -9999, its alarm 0 at
// round(1.3 s) of steps, the title chime, and the main menu from the next
// step; the mods are loaded only once.
TEST(GameFirstLoadState, TheSecondStepShowsTheLogoPlaysTheChimeAndGoesToTheMainMenu) {
    struct Case {
        double stepsPerSecond;
        double alarm;
    };
    for (const Case& c : {Case{60, 78}, Case{50, 65}, Case{30, 39}}) {
        SCOPED_TRACE(Num(c.stepsPerSecond));
        FirstLoadRun run;
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (run.harness.FramesStarted() - 1 != 1 || argc < 4) return;
            const double logo = script::Get(self, var::logo);
            run.harness.Report("chime " + Num(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])) +
                               " " + Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3])) +
                               ", logo alarm " + Num(script::GetOf(int32_t(logo), var::delta_alarm, 0)));
        });
        run.harness.beforeFrame = [&](int32_t frame) {
            CInstance* ctrl = Controller();
            if (!ctrl) return;
            if (frame == 1) script::SetGlobal(var::qf_speed, c.stepsPerSecond);
            if (frame != 3) return;
            const std::vector<int32_t> logos = gameharness::LiveInstances(game::object::o_logo);
            std::string line = "logos " + std::to_string(logos.size());
            if (CInstance* l = logos.size() == 1 ? InstanceHash::Find(logos[0]) : nullptr)
                line += std::string(", the controller's ") + (script::Get(ctrl, var::logo) == l->id ? "yes" : "no") +
                        ", at " + Num(l->x) + ", " + Num(l->y) + " depth " + Num(l->depth);
            run.harness.Report(line + ", state " + Num(script::Get(ctrl, var::state)) + ", loaded" + ModLoads());
            std::string plays;
            for (const gameharness::SoundStart& s : run.harness.sounds)
                if (s.sound == game::sound::snd_first_load_state_title_chime)
                    plays += " " + std::to_string(s.frame) + ":" + Num(s.priority) + (s.loop ? " loop" : "");
            run.harness.Report("plays of 174" + plays);
        };
        EXPECT_EQ(run.Run(4), "chime 174 10 0 -1, logo alarm " + Num(c.alarm) +
                                  "\nlogos 1, the controller's yes, at 272, 150 depth -9999, state 1212, loaded "
                                  "custom|<game>/mods/custom|0\nplays of 174 1:10\n")
            << run.harness.output;
    }
}

}  // namespace first_load
