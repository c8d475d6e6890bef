// gamedata.sav where the save area does not take a save as it is: a save
// that cannot be read or is larger than any save, set aside (at a start, by
// a save, through the game's own runner); a save area that cannot be written,
// a full disk (a stand-in for it, and a small file system of the test's own
// where one can be had) and a symbolic link in the save's place; the copies'
// names; a save judged by its own write; what unfinished saves leave, and
// what a start removes of it; folders that cannot be synced; renames that
// take no flag; a save left by a start from another folder.
#include <gtest/gtest.h>

#include "tests/game/settings/SaveFileSupport.h"

namespace savefiletest {

// --- Saves that cannot be read ---------------------------------------------

// What stands in a folder under names that begin with `prefix`: "f" a plain
// file with its size, "d" a folder with its own entries, "p" a pipe, "l" a
// link.
std::string Entries(const fs::path& folder, const std::string& prefix = "") {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
        const fs::path p = e.path();
        if (p.filename().string().rfind(prefix, 0) != 0) continue;
        const fs::file_status st = fs::symlink_status(p);
        std::string t = p.filename().string() + ":";
        if (fs::is_symlink(st))
            t += "l";
        else if (fs::is_directory(st))
            t += "d(" + Entries(p) + ")";
        else if (fs::is_fifo(st))
            t += "p";
        else
            t += "f " + std::to_string(ReadFile(p).size());
        names.push_back(t);
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
    return text;
}

// The save files and copies of a save area, the copies' stamps left out.
std::string Area(const fs::path& folder) {
    std::string text = Entries(folder, "gamedata.sav");
    for (size_t at; (at = text.find(kDamaged)) != std::string::npos;) {
        const size_t end = text.find(':', at);
        text.replace(at, end - at, "copy");
    }
    return text;
}

// At the first frame: the branch the load took and the hearts it left, then
// one save.
void ReportLoadThenSave(SaveRun& run) {
    run.harness.beforeFrame = [&run](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts));
        SaveNow(c);
    };
}

// The copy that stands beside a save; "" when there is none.
std::string CopyBeside(const fs::path& save) {
    std::string copy;
    for (const auto& e : fs::directory_iterator(save.parent_path()))
        if (e.path().filename().string().rfind(kDamaged, 0) == 0) copy = e.path().string();
    return copy;
}

// A save that is there but does not open is not taken for a first start: it
// is set aside under a copy's name with all it holds, the console says so,
// the game starts from its defaults and the first save makes a file of its
// own beside the copy. Each way a save fails to open: no permission to read
// it (the superuser meets the permissions as a player does), another user's
// file (a game once started as the superuser), a folder and a pipe in its
// place.
TEST(SaveFile, ASaveThatDoesNotOpenIsSetAsideNeverSavedOver) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& save)> make;
        const char* copy;  // what the copy is, as Area shows it
        bool onlyAsSuperuser;
        const char* why;  // after "The save file <path>"
    };
    const Case cases[] = {
        {"no permission to read it", [](const fs::path& save) { ::chmod(save.c_str(), 0); }, "f 27", false,
         " could not be read"},
        {"another user's",
         [](const fs::path& save) {
             if (::chown(save.c_str(), 65534, 65534) != 0 || ::chmod(save.c_str(), 0600) != 0) ADD_FAILURE() << "chown";
         },
         "f 27", true, " could not be read"},
        {"a folder",
         [](const fs::path& save) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         "d(inside:f 4)", false, " is a folder, which could not be read"},
        {"a pipe",
         [](const fs::path& save) {
             fs::remove(save);
             if (::mkfifo(save.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
         },
         "p", false, " is a pipe, which could not be read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.onlyAsSuperuser && ::geteuid() != 0) {
            std::printf("[ SKIPPED ] %s: only the superuser can give a file to another user\n", k.name);
            continue;
        }
        SaveRun run;
        FirstSave(run, run.folder + "/first");
        const std::vector<fs::path> saves = run.Files("gamedata.sav");
        ASSERT_EQ(saves.size(), 1u);
        const fs::path save = saves[0];
        const std::string bytes = Ini({"[game]", "hearts=\"5.000000\""});  // 27 bytes
        { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
        fs::remove(run.folder + "/first");
        k.make(save);
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        ReportLoadThenSave(run);
        EXPECT_EQ(run.Run(), "none hearts 3\n");
        ::chmod(save.c_str(), 0600);
        for (const auto& e : fs::directory_iterator(save.parent_path())) ::chmod(e.path().c_str(), 0700);
        // The save a plain file (never opened as anything else here: a pipe would wait).
        if (!fs::is_regular_file(fs::symlink_status(save))) {
            ADD_FAILURE() << Area(save.parent_path());
            continue;
        }
        EXPECT_EQ(Area(save.parent_path()), "copy:" + std::string(k.copy) + " gamedata.sav:f " +
                                                std::to_string(ReadFile(save).size()));
        const std::string copy = CopyBeside(save);
        if (std::string(k.copy) == "f 27") {
            EXPECT_EQ(ReadFile(copy), bytes);
        }
        const std::string told = "The save file " + save.string() + k.why + ": it is set aside as " + copy +
                                 ", and the game starts from its defaults\n";
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
    }
}

// A file far larger than any save (here a sparse one of NULs, as a broken
// disk or a prank leaves) is not read into memory nor copied: it is moved
// aside whole under a copy's name, the console says so, the game starts from
// its defaults and the first save makes a clean file of its own beside it.
TEST(SaveFile, AFileLargerThanAnySaveIsSetAsideUnread) {
    SaveRun run;
    FirstSave(run, run.folder + "/first");
    fs::remove(run.folder + "/first");
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    const fs::path save = saves[0];
    constexpr uintmax_t kSize = 4 * 1024 * 1024 + 1;
    fs::resize_file(save, 0);
    fs::resize_file(save, kSize);
    struct stat before {};
    ASSERT_EQ(::stat(save.c_str(), &before), 0);
    ReportLoadThenSave(run);
    EXPECT_EQ(run.Run(), "none hearts 3\n");
    const std::string copy = CopyBeside(save);
    ASSERT_FALSE(copy.empty()) << Area(save.parent_path());
    struct stat moved {};
    ASSERT_EQ(::stat(copy.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_ino, before.st_ino);
    EXPECT_EQ(uintmax_t(moved.st_size), kSize);
    EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
    const std::string told = "The save file " + save.string() + " is " + std::to_string(kSize) +
                             " bytes, more than any save holds: it is set aside as " + copy +
                             ", and the game starts from its defaults\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
}

// A file just under the most a start reads, of a save and keys that are
// not the game's, met by a real start-up: whole, so the save's user id
// grows it; or cut at a line end, so the save adds the lost key. Each save
// writes no more than a start reads: it leaves out keys that are not the
// game's until the file fits, and the console names them; the copy keeps
// them (the damaged file's, or one of the file as it was before that save).
// The next start reads the file whole, with every setting and the progress.
TEST(SaveFile, ASaveNeverGrowsPastWhatAStartReads) {
    struct Case {
        const char* name;
        bool damaged;
    };
    for (const Case& k : {Case{"whole, its user id grown", false}, Case{"cut at a line end", true}}) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        std::string bytes = (k.damaged ? WithoutLastLine(whole) : whole) + "[mods]\r\n";
        const std::string filler(1000, 'x');
        // Up to 10 bytes below the most a start reads, less than either save adds.
        const size_t most = 4u * 1024 * 1024 - 10;
        for (int32_t n = 0;; ++n) {
            char line[32];
            std::snprintf(line, sizeof line, "k%04d=\"", n);
            const std::string l = line + filler + "\"\r\n";
            if (bytes.size() + l.size() > most) break;
            bytes += l;
        }
        bytes += "pad=\"" + std::string(most - bytes.size() - 8, 'p') + "\"\r\n";
        ASSERT_EQ(bytes.size(), most);
        const std::string id(120, 'i');
        StartFrom(run, save, bytes, [&](CInstance* c) {
            const std::string before = CopyLine(c, bytes);
            if (!k.damaged) SetOwnText(c, var::df_user_id, id.c_str());
            SaveNow(c);
            const std::string saved = ReadFile(SavePath(c));
            const size_t mods = saved.find("[mods]\r\n");
            run.harness.Report(before + ", after the save " + CopyLine(c, bytes) + ", " +
                               (saved.size() <= 4u * 1024 * 1024 ? "within" : "larger") + ", " +
                               (mods != std::string::npos && saved.find("=\"" + filler, mods) != std::string::npos
                                    ? "keys not the game's kept"
                                    : "none kept"));
        });
        EXPECT_EQ(run.Run(), std::string(k.damaged ? "copies 1 same" : "copies 0") +
                                 ", after the save copies 1 same, within, keys not the game's kept\n");
        const std::vector<fs::path> copies = run.Files(kDamaged);
        ASSERT_EQ(copies.size(), 1u);
        const std::string told = " bytes, more than the 4194304 a start reads: it is saved without the keys that are "
                                 "not the game's [mods] ";
        EXPECT_NE(run.harness.output.find("The save file " + save.string() + " would hold "), std::string::npos)
            << run.harness.output;
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
        EXPECT_NE(run.harness.output.find(", which " + copies[0].string() + " keeps\n"), std::string::npos)
            << run.harness.output;
        // The next start: whole, with what was saved.
        for (const fs::path& p : copies) fs::remove(p);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " display " + Global(var::menu_general_index, 0) +
                               " hearts " + Global(var::settings_hearts) + " " + Progress(c) + " id " +
                               Own(c, var::df_user_id));
        });
        EXPECT_EQ(run.Run(), "copies 0 file display " + std::string(k.damaged ? "0" : "3") + " hearts 5 " +
                                 kSavedProgress + " id \"" + (k.damaged ? "user-42" : id) + "\"\n");
    }
}

// A save whose own keys alone would hold more than a start reads (here a
// user name of that size) writes nothing: the file there stays as it was,
// and the console says why.
TEST(SaveFile, ASaveLargerThanAStartReadsByItsOwnKeysWritesNothing) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    StartFrom(run, save, whole, [&](CInstance* c) {
        const std::string before = ReadFile(SavePath(c));
        SetOwnText(c, var::user_name, std::string(4u * 1024 * 1024, 'n').c_str());
        SaveNow(c);
        run.harness.Report(ReadFile(SavePath(c)) == before ? "the file as it was" : "the file changed");
        SetOwnText(c, var::user_name, "Anonymous");
    });
    EXPECT_EQ(run.Run(), "the file as it was\n");
    EXPECT_NE(run.harness.output.find(" a start reads, and its keys of the game's alone hold "), std::string::npos)
        << run.harness.output;
    EXPECT_NE(
        run.harness.output.find("Unable to save the game to " + save.string() + ": the file there stays as it was"),
        std::string::npos)
        << run.harness.output;
}

// Where the save there can be neither read nor kept elsewhere, nothing is
// saved in the run, through either writer (the save and the daily runs'
// record): the file stays as it is, and the console says so once, at start.
// A save that does not open in a save area that cannot be written (the area's
// own line is said too), and a damaged save whose copy could not be written.
TEST(SaveFile, ASaveThatCannotBeKeptElsewhereIsNeverSavedOver) {
    struct Case {
        const char* name;
        bool unreadable;  // else damaged
        const char* told;
    };
    const Case cases[] = {
        {"unreadable, in an area that cannot be written", true,
         " could not be read, nor set aside: the game starts from its defaults and saves nothing in this run, so the "
         "file stays as it is\n"},
        {"damaged, with no copy written", false,
         " is damaged, and no copy of it could be kept in %s: what could be read of it is loaded; nothing is saved "
         "in this run, so the file stays as it is\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first");
        fs::remove(run.folder + "/first");
        const std::vector<fs::path> saves = run.Files("gamedata.sav");
        ASSERT_EQ(saves.size(), 1u);
        const fs::path save = saves[0];
        const std::string folder = save.parent_path().string() + "/";
        const std::string bytes = k.unreadable ? whole : WithoutLastLine(whole);
        { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
        if (k.unreadable) {
            ::chmod(save.c_str(), 0);
            ::chmod(folder.c_str(), 0500);
        }
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
            // The copy of the damaged file fails as it is written.
            if (!k.unreadable) LoadSave_SetBeforeCommitHook([] { return false; });
        };
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            CInstance* c = Controller();
            if (!c) return run.harness.Report("no controller");
            LoadSave_SetBeforeCommitHook(nullptr);
            run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts));
            SaveNow(c);
            script::Value r;
            script::Script(c, c, r, game::row::SaveDailyRun);
            SaveNow(c);
        };
        EXPECT_EQ(run.Run(), k.unreadable ? "none hearts 3\n" : "file hearts 5\n");
        ::chmod(folder.c_str(), 0700);
        ::chmod(save.c_str(), 0600);
        EXPECT_EQ(ReadFile(save), bytes);
        EXPECT_EQ(Entries(folder, "gamedata.sav"), "gamedata.sav:f " + std::to_string(bytes.size()));
        std::string told = k.told;
        if (const size_t at = told.find("%s"); at != std::string::npos) told.replace(at, 2, folder);
        EXPECT_NE(run.harness.output.find("The save file " + save.string() + told), std::string::npos)
            << run.harness.output;
        if (k.unreadable) {
            EXPECT_NE(run.harness.output.find("The save area " + folder + " cannot be written"), std::string::npos)
                << run.harness.output;
        }
        EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
    }
}

// A save file that can no longer be read when a save would replace it (its
// permissions taken away during the run) is not saved over: the save does
// what a start does with it, setting it aside whole under a copy's name, and
// writes the run's values in its place (without the keys that are not the
// game's, which the copy keeps), so the next start reads them whole. Where
// the save area cannot take the rename (read-only), the save writes
// nothing, the file stays as it was, and the console says the save did not
// reach it.
TEST(SaveFile, ASaveFileThatCannotBeReadWhenASaveReplacesItIsNotSavedOver) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only save area" : "a save area that takes the rename");
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path();
        const std::string bytes = whole + "[mods]\r\nmine=\"1\"\r\n";
        StartFrom(run, save, bytes, [&](CInstance* c) {
            ::chmod(SavePath(c).c_str(), 0);
            if (readOnly) ::chmod(folder.c_str(), 0500);
            SaveNow(c);
            ::chmod(folder.c_str(), 0700);
            for (const fs::path& p : DamagedCopies(c)) ::chmod(p.c_str(), 0600);
            ::chmod(SavePath(c).c_str(), 0600);
            const std::vector<fs::path> copies = DamagedCopies(c);
            const std::string saved = ReadFile(SavePath(c));
            if (readOnly) {
                run.harness.Report(std::string(saved == bytes ? "the file as it was" : "the file changed") +
                                   ", copies " + std::to_string(copies.size()));
                return;
            }
            run.harness.Report(std::string(copies.size() == 1 && ReadFile(copies[0]) == bytes ? "set aside whole"
                                                                                                : "not set aside") +
                               ", the save " + NotASavesOwn(saved));
        });
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        EXPECT_EQ(run.Run(), readOnly ? "the file as it was, copies 0\n" : "set aside whole, the save clean\n");
        const std::string file = "The save file " + save.string();
        if (readOnly) {
            EXPECT_NE(run.harness.output.find(file + " could not be read, nor set aside: this save does not replace "
                                                     "it\nUnable to save the game to " +
                                              save.string() + ": the file there could not be read, and stays as it "
                                                              "was\n"),
                      std::string::npos)
                << run.harness.output;
            continue;
        }
        const std::string copy = CopyBeside(save);
        EXPECT_NE(run.harness.output.find(file + " could not be read: it is set aside as " + copy +
                                          ", and the save puts a file of its own in its place\n"),
                  std::string::npos)
            << run.harness.output;
        EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
        // The next start: the run's values, read whole.
        fs::remove(copy);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " hearts " + Global(var::settings_hearts) + " " +
                               Progress(c));
        });
        EXPECT_EQ(run.Run(), "copies 0 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// The save changed while the runner runs into what cannot be read: a folder,
// a pipe or a file of mode 000 put in its place (the runner meets the
// permissions as a player does, as the superuser too). The end's save does
// what a start does: it sets it aside under a copy's name, says so, and
// writes the run's values in its place, which the next start loads. Where
// the save area cannot take the rename (made read-only too), nothing is
// written, the file stays as it is, and the console says so.
TEST(SaveFile, AFileThatCannotBeReadWhenTheRunnerSavesIsSetAsideAndTheRunSaved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& save)> make;
        std::string copy;  // what the copy is, as Area shows it ("f*": a file of the save's size); "": none
        const char* why;   // after "The save file <path>"
    };
    const Case cases[] = {
        {"a folder",
         [](const fs::path& save) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         "d(inside:f 4)", " is a folder, which could not be read"},
        {"a pipe",
         [](const fs::path& save) {
             fs::remove(save);
             if (::mkfifo(save.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
         },
         "p", " is a pipe, which could not be read"},
        {"a file of mode 000", [](const fs::path& save) { ::chmod(save.c_str(), 0); }, "f*", " could not be read"},
        {"a file of mode 000 in a read-only save area",
         [](const fs::path& save) {
             ::chmod(save.c_str(), 0);
             ::chmod(save.parent_path().c_str(), 0500);
         },
         "", " could not be read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const fs::path save = FirstSavePath(run);
        ASSERT_FALSE(save.empty());
        const std::string before = ReadFile(save);
        const fs::path folder = save.parent_path();
        const RunnerEnd end = ChangeWhileTheRunnerRuns(run, save, [&] { k.make(save); }, true);
        ::chmod(folder.c_str(), 0700);
        for (const auto& e : fs::directory_iterator(folder))
            ::chmod(e.path().c_str(), fs::is_directory(fs::symlink_status(e.path())) ? 0700 : 0600);
        EXPECT_EQ(end.output.find("the permissions' overrides stay"), std::string::npos) << end.output;
        ExpectSavedAtTheEnd(end);
        const std::string file = "The save file " + save.string();
        if (k.copy.empty()) {
            EXPECT_EQ(Area(folder), "gamedata.sav:f " + std::to_string(before.size()));
            EXPECT_TRUE(ReadFile(save) == before);
            EXPECT_NE(end.output.find(file + " could not be read, nor set aside: this save does not replace it\n"),
                      std::string::npos)
                << end.output;
            EXPECT_NE(end.output.find("Unable to save the game to " + save.string() +
                                      ": the file there could not be read, and stays as it was\n"),
                      std::string::npos)
                << end.output;
            continue;
        }
        // The save a plain file (never opened as anything else here: a pipe would wait).
        if (!fs::is_regular_file(fs::symlink_status(save))) {
            ADD_FAILURE() << Area(folder) << "\n" << end.output;
            continue;
        }
        const std::string copyShown = k.copy == "f*" ? "f " + std::to_string(before.size()) : k.copy;
        EXPECT_EQ(Area(folder), "copy:" + copyShown + " gamedata.sav:f " + std::to_string(ReadFile(save).size()));
        const std::string copy = CopyBeside(save);
        if (k.copy == "f*") {
            EXPECT_TRUE(ReadFile(copy) == before);
        }
        EXPECT_NE(end.output.find(file + k.why + ": it is set aside as " + copy +
                                  ", and the save puts a file of its own in its place\n"),
                  std::string::npos)
            << end.output;
        EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
        // The next start: the run's values, and no copy of its own.
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report("copies " + std::to_string(DamagedCopies(c).size()) + " " + Branch() + " hearts " +
                               Global(var::settings_hearts) + " " + Progress(c));
        });
        EXPECT_EQ(run.Run(), "copies 1 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// --- Saves the save area cannot take ---------------------------------------

// What stands at a path, read without opening it (a file of mode 000 reads
// as no one's): "nothing", "a folder of <entries>", "a file of mode <mode>,
// <size> bytes", "a link to <target>", with its inode in `inode`.
std::string Standing(const fs::path& path, ino_t* inode = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    if (inode) *inode = st.st_ino;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
    if (S_ISDIR(st.st_mode)) return "a folder of " + Entries(path);
    if (S_ISLNK(st.st_mode)) return "a link to " + fs::read_symlink(path).filename().string();
    if (S_ISREG(st.st_mode))
        return "a file of mode " + std::string(mode) + ", " + std::to_string(st.st_size) + " bytes";
    return "something else";
}

// How often `text` stands in `output`.
size_t Occurrences(const std::string& output, const std::string& text) {
    size_t n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

// Stands in for a full disk: every file the save area would take fails as its
// bytes are written, with the error of a disk that has no room.
bool NoRoom() {
    errno = ENOSPC;
    return false;
}

// What a save meets in the save's place that it does not save over: what
// it is made of, what the console says of it after "The save file <path>"
// where the save's file cannot be written, and then after "Unable to save
// the game to <path>", and where it can.
struct InTheSavesPlace {
    const char* name;
    std::function<void(const fs::path& save, const fs::path& target)> make;
    const char* toldFull;
    const char* failed;
    const char* toldRoom;  // %c: the copy
    bool setAside;         // else replaced (a link)
};
const std::vector<InTheSavesPlace>& ThingsInTheSavesPlace() {
    static const std::vector<InTheSavesPlace> things = {
        {"a folder",
         [](const fs::path& save, const fs::path&) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         " is a folder, which could not be read, nor set aside: this save does not replace it\n",
         ": the folder there could not be read, and stays as it was\n",
         " is a folder, which could not be read: it is set aside as %c, and the save puts a file of its own in its "
         "place\n",
         true},
        {"a file of mode 000", [](const fs::path& save, const fs::path&) { ::chmod(save.c_str(), 0); },
         " could not be read, nor set aside: this save does not replace it\n",
         ": the file there could not be read, and stays as it was\n",
         " could not be read: it is set aside as %c, and the save puts a file of its own in its place\n", true},
        {"a symbolic link",
         [](const fs::path& save, const fs::path& target) {
             fs::copy_file(save, target, fs::copy_options::overwrite_existing);
             fs::remove(save);
             fs::create_symlink(target, save);
         },
         " is a symbolic link, which the game does not follow: what it points to was not read\n",
         ": the symbolic link there stays as it was\n",
         " was a symbolic link, which the game does not follow: what it pointed to was not read, and the save put a "
         "file of its own in the link's place\n",
         false},
        {"a file larger than any save",
         [](const fs::path& save, const fs::path&) {
             fs::resize_file(save, 0);
             fs::resize_file(save, 4 * 1024 * 1024 + 1);
         },
         " is 4194305 bytes, more than any save holds, nor set aside: this save does not replace it\n",
         ": the file there stays as it was\n",
         " is 4194305 bytes, more than any save holds: it is set aside as %c, and the save puts a file of its own in "
         "its place\n",
         true},
    };
    return things;
}

// A save on a full disk (every file the area would take fails for want of
// room) that meets a folder, a file it cannot read, a symbolic link or a
// file larger than any save in the save's place: its own file is written
// first, so it leaves what stands there as it was, never setting it aside
// or removing the link before its file is whole, and the console says only
// what happened, each line once for two saves that fail in a row. The next
// save, with room, sets it aside (or replaces the link, whose target stays
// as it was) and writes the run's values, which the next start loads.
TEST(SaveFile, ASaveOnAFullDiskLeavesWhatStandsInTheSavesPlace) {
    for (const InTheSavesPlace& k : ThingsInTheSavesPlace()) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path target = run.folder + "/target";
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        StartFrom(run, save, whole, [&](CInstance* c) {
            k.make(save, target);
            ino_t before = 0, after = 0;
            const std::string made = Standing(save, &before);
            const SaveWriteStepHook hook = LoadSave_SetBeforeCommitHook(NoRoom);
            SaveNow(c);
            SaveNow(c);
            LoadSave_SetBeforeCommitHook(hook);
            const std::string full = Standing(save, &after);
            run.harness.Report("full: " + std::string(full == made && after == before ? "as it was" : full) +
                               ", copies " + std::to_string(DamagedCopies(c).size()));
            SaveNow(c);
            const std::vector<fs::path> copies = DamagedCopies(c);
            ino_t aside = 0;
            const std::string copy = copies.size() == 1 ? Standing(copies[0], &aside) : "none";
            run.harness.Report("room: " + (k.setAside ? (copy == made && aside == before ? "set aside whole" : copy)
                                                      : "copies " + std::to_string(copies.size())) +
                               ", the save " +
                               (Standing(save).rfind("a file of mode 644", 0) == 0 ? "a file" : Standing(save)) + " " +
                               NotASavesOwn(ReadFile(save)));
            for (const fs::path& p : copies) ::chmod(p.c_str(), 0700);
        });
        EXPECT_EQ(run.Run(), std::string("full: as it was, copies 0\nroom: ") +
                                 (k.setAside ? "set aside whole" : "copies 0") + ", the save a file clean\n");
        const std::string& output = run.harness.output;
        const std::string file = "The save file " + save.string();
        EXPECT_NE(output.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                  std::string::npos)
            << output;
        EXPECT_EQ(Occurrences(output, file + k.toldFull), 1u) << output;
        EXPECT_EQ(Occurrences(output, "Unable to save"), 1u) << output;
        std::string room = file + k.toldRoom;
        const std::string copy = CopyBeside(save);
        if (const size_t at = room.find("%c"); at != std::string::npos) room.replace(at, 2, copy);
        // Said once, by the save that did it.
        EXPECT_NE(output.find(room), std::string::npos) << output;
        EXPECT_EQ(Occurrences(output, "a file of its own in"), 1u) << output;
        if (!k.setAside) {
            EXPECT_EQ(ReadFile(target), whole);
        }
        // The next start: the run's values, read whole.
        for (const auto& e : fs::directory_iterator(save.parent_path()))
            if (e.path().filename().string().rfind(kDamaged, 0) == 0) fs::remove_all(e.path());
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " hearts " + Global(var::settings_hearts) + " " +
                               Progress(c));
        });
        run.harness.beforeFirstRoom = nullptr;
        EXPECT_EQ(run.Run(), "copies 0 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// The runner started on the save area as it stands, told to quit (TERM)
// once its console shows `marker`: the start has read its save (at most 120
// seconds; no fixed time).
RunnerEnd RunTheRunnerUntil(SaveRun& run, const std::string& marker, bool asAnyUser) {
    RunnerEnd end;
    const std::string out = run.folder + "/out.txt";
    std::remove(out.c_str());  // an earlier run's console is not this one's
    const pid_t pid = StartRunner(out, asAnyUser);
    if (pid < 0) {
        ADD_FAILURE() << "the runner did not start";
        return end;
    }
    for (int waited = 0; waited < 120 * 100 && !end.read; ++waited) {
        end.read = ReadFile(out).find(marker) != std::string::npos;
        if (!end.read) ::usleep(10000);
    }
    ::kill(pid, SIGTERM);
    end.code = AwaitExit(pid, 120);
    end.output = ReadFile(out);
    if (end.code == 126) end.output = "the permissions' overrides stay\n" + end.output;
    return end;
}

// Fills the file system that holds `folder` to its last byte, with a file
// of its own there; whether it is full.
bool FillUp(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) == 1) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Runs `inside` in a child process that has a file system of its own on
// `folder`, a tmpfs of `size` bytes (and the mount's `options` besides, such
// as its count of inodes) that this child and the programs it starts alone
// see, holding the plain files the folder held; `report` gets what `inside`
// gives. False, with the reason in `why`, where this machine gives a process
// of this user no such file system (no user or mount namespaces: a
// container's filter may refuse them).
bool InASmallFileSystem(const fs::path& folder, size_t size, const std::function<std::string()>& inside,
                        std::string& report, std::string& why, const std::string& options = "") {
    const fs::path reportPath = folder.parent_path() / "small_file_system_report.txt";
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const auto fail = [&](const std::string& what) {
            const std::string reason = what + ": " + std::strerror(errno);
            if (::write(ready[1], reason.data(), reason.size()) < 0) ::_exit(1);
            ::_exit(0);
        };
        const auto map = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0) ::close(fd);
            return written;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            if (!map("/proc/self/setgroups", "deny") ||
                !map("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !map("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                fail("no map of the user's own ids");
        } else if (uid != 0 || ::unshare(CLONE_NEWNS) != 0) {
            fail("no mount namespace of its own");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("no private mounts");
        std::vector<std::pair<fs::path, std::string>> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (fs::is_regular_file(fs::symlink_status(e.path()))) files.emplace_back(e.path(), ReadFile(e.path()));
        const std::string all = "size=" + std::to_string(size) + ",mode=0700" + (options.empty() ? "" : "," + options);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, all.c_str()) != 0)
            fail("no tmpfs of its own");
        for (const auto& [path, bytes] : files) std::ofstream(path, std::ios::binary) << bytes;
        if (::write(ready[1], "y", 1) != 1) ::_exit(1);
        ::close(ready[1]);
        std::ofstream(reportPath, std::ios::binary) << inside();
        ::_exit(0);
    }
    ::close(ready[1]);
    char text[512];
    const ssize_t n = pid > 0 ? ::read(ready[0], text, sizeof text) : -1;
    ::close(ready[0]);
    const bool had = n == 1 && text[0] == 'y';
    if (!had) why = n > 0 ? std::string(text, size_t(n)) : "the child did not start";
    if (pid > 0 && AwaitExit(pid, 600) != 0 && had) why = "the child did not end";
    report = ReadFile(reportPath);
    return had;
}

// The same through the game's own runner on a real full file system: the
// save area is a small file system of its own, filled to its last byte; the
// save's place changes while the runner runs (the file system filled again
// after), and the end's save (TERM) cannot write its file. What stood there
// stays, and the console says the save did not reach its file. A second
// start and TERM on the full disk: the start sets aside what it cannot read
// (it says so), the end's save again writes nothing, and the console says
// only what happened, the start's line on a link too.
TEST(SaveFile, ASaveOnAFullFileSystemThroughTheRunnerLeavesWhatStandsInTheSavesPlace) {
    for (const InTheSavesPlace& k : ThingsInTheSavesPlace()) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const fs::path save = FirstSavePath(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path(), target = run.folder + "/target";
        const std::string file = "The save file " + save.string(), before = ReadFile(save);
        std::string report, why;
        const bool had = InASmallFileSystem(folder, 256 * 1024, [&] {
            if (!FillUp(folder)) return std::string("the file system did not fill up\n");
            std::string made;
            const RunnerEnd first = ChangeWhileTheRunnerRuns(run, save, [&] {
                k.make(save, target);
                made = Standing(save);
                FillUp(folder);
            }, true);
            // What stands in the save's place and under copies' names ("as it
            // was": what the change made), the copies' names in copy.txt.
            const auto area = [&] {
                std::string copies, names;
                for (const auto& e : fs::directory_iterator(folder)) {
                    if (e.path().filename().string().rfind(kDamaged, 0) != 0) continue;
                    const std::string copy = Standing(e.path());
                    copies += ", a copy " + (copy == made ? std::string("as it was") : copy);
                    names += e.path().string();
                }
                std::ofstream(run.folder + "/copy.txt", std::ios::binary) << names;
                const std::string now = Standing(save);
                return (now == made ? std::string("as it was") : now) + copies;
            };
            std::string r =
                "first: " + std::to_string(first.code) + (first.read ? "" : " unread") + ", " + area() + "\n";
            std::ofstream(run.folder + "/first.txt", std::ios::binary) << first.output;
            const RunnerEnd second = RunTheRunnerUntil(run, file, true);
            r += "second: " + std::to_string(second.code) + (second.read ? "" : " unread") + ", " + area() + "\n";
            std::ofstream(run.folder + "/second.txt", std::ios::binary) << second.output;
            for (const auto& e : fs::directory_iterator(folder)) ::chmod(e.path().c_str(), 0700);
            return r;
        }, report, why);
        if (!had) GTEST_SKIP() << "no small file system of the test's own can be had here (" << why
                               << "): the full disk is tested through its stand-in alone";
        const std::string first = ReadFile(run.folder + "/first.txt"), second = ReadFile(run.folder + "/second.txt");
        // Set aside by the second start, which says so; a link stays.
        EXPECT_EQ(report, std::string("first: 143, as it was\nsecond: 143, ") +
                              (k.setAside ? "nothing, a copy as it was" : "as it was") + "\n")
            << first << second;
        const std::string copy = ReadFile(run.folder + "/copy.txt");
        EXPECT_NE(first.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                  std::string::npos)
            << first;
        EXPECT_EQ(Occurrences(first + second, "a file of its own in"), 0u) << first << second;
        if (k.setAside) {
            EXPECT_NE(second.find(file + std::string(k.toldRoom).substr(0, std::string(k.toldRoom).find(": it is")) +
                                  ": it is set aside as " + copy + ", and the game starts from its defaults\n"),
                      std::string::npos)
                << second;
            EXPECT_NE(second.find("Unable to save the game to " + save.string() + ": no save file is there\n"),
                      std::string::npos)
                << second;
        } else {
            EXPECT_NE(second.find(LinkNotFollowed(save) + ", the game starts from its defaults\n"), std::string::npos)
                << second;
            EXPECT_NE(second.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                      std::string::npos)
                << second;
            EXPECT_EQ(ReadFile(target), before);
        }
    }
}

// A symbolic link put in the save's place while the runner runs, in a save
// area made read-only: the end's save cannot put its file there, so the link
// stays (its target as it was), and the console says the link was not
// followed and the save did not reach its file, never that a file took the
// link's place. A second start in the same area names the area and the
// link, and promises no save; its end says the same again.
TEST(SaveFile, ALinkInAReadOnlySaveAreaStaysAndTheConsoleSaysSo) {
    SaveRun run;
    const fs::path save = FirstSavePath(run);
    ASSERT_FALSE(save.empty());
    const fs::path folder = save.parent_path(), target = run.folder + "/target";
    const std::string whole = ReadFile(save);
    // A start that no longer finds its save may write the template mod while
    // the area is still writable; a mods folder already there keeps it from
    // writing anything, whenever the start looks.
    fs::create_directory(folder / "mods");
    const RunnerEnd first = ChangeWhileTheRunnerRuns(run, save, [&] {
        fs::copy_file(save, target);
        fs::remove(save);
        fs::create_symlink(target, save);
        ::chmod(folder.c_str(), 0500);
    }, true);
    ExpectSavedAtTheEnd(first);
    const RunnerEnd second = RunTheRunnerUntil(run, "The save file " + save.string(), true);
    ::chmod(folder.c_str(), 0700);
    ExpectSavedAtTheEnd(second);
    EXPECT_TRUE(fs::is_symlink(save));
    EXPECT_EQ(ReadFile(target), whole);
    EXPECT_EQ(Entries(folder), "gamedata.sav:l mods:d()");
    const std::string link = LinkNotFollowed(save);
    const std::string failed =
        "Unable to save the game to " + save.string() + ": the symbolic link there stays as it was\n";
    EXPECT_NE(first.output.find(link + "\n" + failed), std::string::npos) << first.output;
    EXPECT_NE(second.output.find("The save area " + folder.string() + "/ cannot be written: nothing the game saves will "
                                 "be kept\n"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find(link + ", the game starts from its defaults\n"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(link + "\n" + failed), std::string::npos) << second.output;
    EXPECT_EQ(Occurrences(first.output + second.output, "a file of its own"), 0u) << first.output << second.output;
    EXPECT_EQ(Occurrences(first.output + second.output, "no save file is there"), 0u) << first.output << second.output;
}

// The days played that the game holds, as a daily run of each leaves them.
void HoldDaysPlayed(CInstance* c) {
    ClearList(c, var::daily_played_list);
    script::Value list, r;
    script::ReadGlobal(var::daily_played_list.slot, *list);
    for (const char* day : kDaysPlayed) script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
}

// Hex of a little-endian 32-bit field, and of a text's bytes: a list's text
// form spelt out.
std::string HexField(int32_t v) {
    char b[9];
    const auto u = static_cast<uint32_t>(v);
    std::snprintf(b, sizeof b, "%02X%02X%02X%02X", u & 0xff, (u >> 8) & 0xff, (u >> 16) & 0xff, u >> 24);
    return b;
}
std::string HexText(const std::string& text) {
    std::string out;
    char b[3];
    for (const unsigned char c : text) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out;
}
std::string Base64Of(const std::string& text) {
    std::string out(Base64_EncodedSize(text.size()), '\0');
    out.resize(Base64_Encode(text.data(), text.size(), out.data()));
    return out;
}

// A first save from nothing, which writes the days played, as the daily
// runs' record does: the save's path (none, with a failure, where there is
// no one save), its bytes with the list's value `value` in `changed`, and
// its list's line as the save wrote it in `listLine`.
fs::path SaveWithDaysPlayed(SaveRun& run, const std::string& value, std::string& changed, std::string& listLine) {
    AtFirstFrame(run, [&](CInstance* c) {
        SetSavedValues(c);
        HoldDaysPlayed(c);
        SaveNow(c);
    });
    EXPECT_EQ(run.Run(), "");
    const fs::path save = OnlySave(run);
    const std::string saved = save.empty() ? std::string() : ReadFile(save);
    const size_t at = saved.find("\r\nlist=\"");
    changed = WithValue(saved, "list", value);
    EXPECT_NE(at, std::string::npos);
    EXPECT_NE(changed, saved);
    if (at == std::string::npos || changed == saved) return fs::path();
    listLine = saved.substr(at + 2, saved.find("\r\n", at + 2) - at - 2);
    return save;
}

// The console's line on a daily runs' list that is no list of days, as a
// save that writes the game's days over it says it.
std::string NoListOfDays(const std::string& value, const std::string& decoded) {
    return "The key list in the save file holds \"" + gamefiles::Shown(value) + "\" (\"" + gamefiles::Shown(decoded) +
           "\" decoded), which is no list of days: the save writes the days played that the game holds\n";
}

// The save replaced while the runner runs by one whose daily runs' list is
// no list of days: the base64 of "foo", an empty value, or of a text that
// begins as a list's text form and breaks (its tag alone, a count of -1
// before the days, a day whose length runs past the end). A start loads no
// day of it, or only some, so the end's save takes it as no list and writes
// the days played that the game holds, as the daily runs' record writes
// them, and the console names the value. The file is no damaged one: no
// copy is made. The next start offers none of those days' seeds again, and
// its end's save keeps the list and says nothing of it.
TEST(SaveFile, ADaysListTheGameCannotReadIsTakenAsNone) {
    const std::string day = HexField(1) + HexField(10) + HexText(kDaysPlayed[0]);
    const std::string tag = HexField(302);
    const std::string broken[] = {
        tag,
        tag + HexField(-1) + day + day,
        tag + HexField(2) + day + HexField(1) + HexField(1000) + HexText(kDaysPlayed[1]),
    };
    std::vector<std::pair<std::string, std::string>> lists = {{"Zm9v", "foo"}, {"", ""}};
    for (const std::string& text : broken) lists.emplace_back(Base64Of(text), text);
    for (const auto& [value, decoded] : lists) {
        SCOPED_TRACE(value);
        SaveRun run;
        std::string changed, listLine;
        const fs::path save = SaveWithDaysPlayed(run, value, changed, listLine);
        ASSERT_FALSE(save.empty());
        const RunnerEnd end = ChangeWhileTheRunnerRuns(
            run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::trunc) << changed; });
        ExpectSavedAtTheEnd(end);
        EXPECT_NE(end.output.find(NoListOfDays(value, decoded)), std::string::npos) << end.output;
        EXPECT_TRUE(run.Files(kDamaged).empty()) << end.output;
        EXPECT_NE(ReadFile(save).find("\r\n" + listLine + "\r\n"), std::string::npos) << ReadFile(save);
        EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " days " + ListText(var::daily_played_list) +
                               " hearts " + Global(var::settings_hearts));
        });
        EXPECT_EQ(run.Run(), "copies 0 file days " + std::string(kDaysPlayedList) + " hearts 5\n");
        const RunnerEnd again = ChangeWhileTheRunnerRuns(run, save, [] {});
        ExpectSavedAtTheEnd(again);
        EXPECT_EQ(again.output.find("no list of days"), std::string::npos) << again.output;
        EXPECT_NE(ReadFile(save).find("\r\n" + listLine + "\r\n"), std::string::npos) << ReadFile(save);
    }
}

// A daily runs' list whose text goes on after its last day (a byte left
// over): a start loads every day of it, yet it is no list the game writes,
// so the first save takes it as none, writes the days played that the game
// holds (here every day it loaded) in the form the game writes, and the
// console names the value. No copy is made.
TEST(SaveFile, ADaysListWithBytesLeftOverLoadsEveryDayAndIsWrittenAnew) {
    const auto day = [](int i) { return HexField(1) + HexField(10) + HexText(kDaysPlayed[i]); };
    const std::string text = HexField(302) + HexField(2) + day(0) + day(1) + "00";
    const std::string value = Base64Of(text);
    SaveRun run;
    std::string changed, listLine;
    const fs::path save = SaveWithDaysPlayed(run, value, changed, listLine);
    ASSERT_FALSE(save.empty());
    StartFrom(run, save, changed, [&](CInstance* c) {
        run.harness.Report("days " + ListText(var::daily_played_list));
        SaveNow(c);
        run.harness.Report(ReadFile(SavePath(c)).find("\r\n" + listLine + "\r\n") != std::string::npos
                               ? "the list written anew"
                               : "the list as it was");
    });
    EXPECT_EQ(run.Run(), "days " + std::string(kDaysPlayedList) + "\nthe list written anew\n");
    EXPECT_NE(run.harness.output.find(NoListOfDays(value, text)), std::string::npos) << run.harness.output;
    EXPECT_TRUE(run.Files(kDamaged).empty()) << run.harness.output;
}

// The copies' names go on past any number taken: with the copy's name and
// "-2" to "-1000" taken in this second and the next (by other games' copies
// on the save area), a damaged file met by a start, and one met by a save,
// is kept as "-1001", and that save writes the run's values.
TEST(SaveFile, TheCopiesNamesGoOnPastAThousand) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const fs::path folder = fs::path(SavePath(c)).parent_path();
        fs::create_directories(folder);
        struct Row {
            const char* name;
            const char* damaged;  // unlike what the start read, so the save meets it as a change
            std::function<void()> meet;
        };
        const Row rows[] = {
            {"a start", "cut", [&] { Load(c); }},
            {"a save", "cut too", [&] { SaveNow(c); }},
        };
        for (const Row& row : rows) {
            // The names of a second that has not ended before the copy is made.
            std::string outcome = "the clock ran past the names taken";
            for (int attempt = 0; attempt < 5 && outcome.rfind("the clock", 0) == 0; ++attempt) {
                RemoveCopies(c);
                const time_t from = std::time(nullptr);
                for (time_t t = from; t <= from + 1; ++t) {
                    const std::string stem = fs::path(SaveName(c)).filename().string() + ".damaged-" + Stamp(t);
                    for (int n = 1; n <= 1000; ++n)
                        std::ofstream(folder / (n == 1 ? stem : stem + "-" + std::to_string(n))) << "another game's";
                }
                std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << row.damaged;
                row.meet();
                if (std::time(nullptr) > from + 1) continue;
                std::vector<std::string> ours;
                for (const fs::path& p : DamagedCopies(c))
                    if (ReadFile(p) != "another game's") ours.push_back(p.filename().string());
                const bool thousandAndOne =
                    ours.size() == 1 && ours[0].size() > 5 && ours[0].compare(ours[0].size() - 5, 5, "-1001") == 0;
                outcome = thousandAndOne ? "kept as -1001" : ours.empty() ? "no copy" : "kept as " + ours[0];
                outcome += ", the save " + std::string(ReadFile(SavePath(c)) == row.damaged ? "as it was" : "written");
            }
            run.harness.Report(std::string(row.name) + ": " + outcome);
        }
        RemoveCopies(c);
    });
    EXPECT_EQ(run.Run(), "a start: kept as -1001, the save as it was\na save: kept as -1001, the save written\n");
}

// Lets the first `g_roomFor` files the save area takes through, then stands
// in for a full disk.
int32_t g_roomFor = 0;
bool RoomForSome() {
    if (g_roomFor-- > 0) return true;
    errno = ENOSPC;
    return false;
}

// A save whose own file cannot be written after it read the file there (the
// disk filled up) says what it did and that it did not reach its file, never
// what it would have written: of a damaged file, that its copy is kept; of a
// daily runs' list it cannot read, the value; of keys that are not the
// game's that it left out to stay within what a start reads, that the copy
// keeps them. The file stays as it was.
TEST(SaveFile, ASaveThatCannotWriteItsFileSaysOnlyWhatItDid) {
    struct Case {
        const char* name;
        int32_t roomFor;  // files the area takes before the disk is full (a copy's)
        std::function<std::string(const std::string& whole)> bytes;
        const char* told;   // %f: "The save file <path>"; what follows %c (the copy) is not checked
        const char* then;   // said after it, before the save's line ("": nothing checked)
        const char* never;  // what it would have said of a save that reached its file
    };
    const std::string filler(1000, 'x');
    const Case cases[] = {
        {"a damaged file", 1, [](const std::string& whole) { return WithoutLastLine(whole); },
         "%f changed while the game ran and is damaged: a copy of it is kept as %c\n", "", "the save keeps what"},
        {"a daily runs' list it cannot read", 0,
         [](const std::string& whole) { return Replaced(whole, "[game]\r\n", "[game]\r\nlist=\"Zm9v\"\r\n"); },
         "The key list in the save file holds \"Zm9v\" (\"foo\" decoded), which is no list of days\n", "",
         "the save writes the days"},
        {"keys not the game's past what a start reads", 1,
         [&](const std::string& whole) {
             // 10 bytes below the most a start reads: the save's longer user id takes it past.
             const size_t most = 4u * 1024 * 1024 - 10;
             std::string bytes = whole + "[mods]\r\n";
             for (int32_t n = 0;; ++n) {
                 const std::string line = "k" + std::to_string(n) + "=\"" + filler + "\"\r\n";
                 if (bytes.size() + line.size() > most) break;
                 bytes += line;
             }
             return bytes + "pad=\"" + std::string(most - bytes.size() - 8, 'p') + "\"\r\n";
         },
         "%f would hold ", ": the save left out the keys that are not the game's [mods] ", "it is saved without"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string bytes = k.bytes(whole);
        StartFrom(run, save, whole, [&](CInstance* c) {
            std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << bytes;
            HoldDaysPlayed(c);
            SetOwnText(c, var::df_user_id, std::string(120, 'i').c_str());
            g_roomFor = k.roomFor;
            const SaveWriteStepHook hook = LoadSave_SetBeforeCommitHook(RoomForSome);
            SaveNow(c);
            LoadSave_SetBeforeCommitHook(hook);
            run.harness.Report(std::string(ReadFile(SavePath(c)) == bytes ? "the file as it was" : "the file changed") +
                               ", copies " + std::to_string(DamagedCopies(c).size()));
            RemoveCopies(c);
            ClearList(c, var::daily_played_list);
        });
        EXPECT_EQ(run.Run(), "the file as it was, copies " + std::to_string(k.roomFor) + "\n");
        const std::string& output = run.harness.output;
        const std::string failed = "Unable to save the game to " + save.string() + ": the file there stays as it was\n";
        std::string told = k.told;
        if (const size_t at = told.find("%f"); at != std::string::npos)
            told.replace(at, 2, "The save file " + save.string());
        const size_t said = output.find(told.substr(0, told.find("%c")));
        EXPECT_NE(said, std::string::npos) << output;
        if (*k.then) {
            EXPECT_NE(output.find(k.then, said), std::string::npos) << output;
        }
        const size_t unable = output.find(failed, said);
        EXPECT_NE(unable, std::string::npos) << output;
        // The game end's own save, with room, comes after.
        EXPECT_EQ(output.substr(0, unable).find(k.never), std::string::npos) << output;
    }
}

// Where the saved file is written at once by another game on the same save
// area (between this save's write and anything after it), the save went
// through all the same: the console says nothing of a failed save, and
// another game's file stays as it wrote it.
std::string g_anotherGamesSave;
void AnotherGameWrites() {
    const std::string temporary = g_anotherGamesSave + ".another";
    std::ofstream(temporary, std::ios::binary) << "[game]\r\nhearts=\"1.000000\"\r\n";
    std::rename(temporary.c_str(), g_anotherGamesSave.c_str());
}
TEST(SaveFile, ASaveIsJudgedByItsOwnWriteNotByWhatAnotherGameWroteAfter) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    g_anotherGamesSave = save.string();
    StartFrom(run, save, whole, [&](CInstance* c) {
        const SaveWrittenHook hook = LoadSave_SetAfterCommitHook(AnotherGameWrites);
        SaveNow(c);
        LoadSave_SetAfterCommitHook(hook);
        run.harness.Report(ReadFile(SavePath(c)) == "[game]\r\nhearts=\"1.000000\"\r\n" ? "another game's file"
                                                                                      : "the save's file");
    });
    EXPECT_EQ(run.Run(), "another game's file\n");
    EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
}

// --- The start's promise in a link's place ---------------------------------

// The file system under the save area as a test gives it (statvfs's fields):
// its inodes (0: it counts none) and those free, and the bytes free.
struct GivenSpace {
    unsigned long inodes;
    unsigned long freeInodes;
    unsigned long long freeBytes;
};
GivenSpace g_space;
int TheGivenSpace(const char*, struct statvfs* fs) {
    *fs = {};
    fs->f_bsize = fs->f_frsize = 4096;
    fs->f_blocks = 1ul << 24;
    fs->f_bfree = fs->f_bavail = g_space.freeBytes / 4096;
    fs->f_files = g_space.inodes;
    fs->f_ffree = fs->f_favail = g_space.freeInodes;
    fs->f_namemax = 255;
    return 0;
}

// A start that meets a symbolic link in the save's place promises that the
// next save puts a file of its own there only where the save area can take
// any save's file: a free inode and room for the largest save (4 MiB). With
// blocks but no inode left, or with fewer bytes free than a save (16 KiB)
// or than the largest save (1 MiB), the line promises nothing; with room and
// an inode, or room on a file system that counts no inodes, it does. The
// file system as the stand-in gives it, met by the real start-up.
TEST(SaveFile, AStartPromisesASaveInALinksPlaceOnlyWhereTheAreaTakesOne) {
    struct Case {
        const char* name;
        GivenSpace space;
        bool promised;
    };
    const Case cases[] = {
        {"blocks but no inode free", {1000, 0, 1ull << 30}, false},
        {"16 KiB free", {1000, 500, 16 * 1024}, false},
        {"1 MiB free", {1000, 500, 1 << 20}, false},
        {"room and inodes", {1000, 500, 1ull << 30}, true},
        {"room, no inodes counted", {0, 0, 1ull << 30}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string target = run.folder + "/target";
        FirstSave(run, target);
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        fs::remove(save);
        fs::create_symlink(target, save);
        g_space = k.space;
        run.harness.beforeFirstRoom = [] { gamefiles::SetFolderSpaceSeam(TheGivenSpace); };
        AtFirstFrame(run, [&](CInstance*) { run.harness.Report(Branch()); });
        EXPECT_EQ(run.Run(), "none\n");
        const std::string link = LinkNotFollowed(save) + ", the game starts from its defaults";
        const std::string promise = ", and the next save puts a file of its own in the link's place";
        EXPECT_NE(run.harness.output.find(link + (k.promised ? promise : "") + "\n"), std::string::npos)
            << run.harness.output;
    }
}

// Fills the inodes of the file system that holds `folder` with empty files
// of its own; whether none is left.
bool FillTheInodes(const fs::path& folder) {
    for (int n = 0; n < 1000000; ++n) {
        const int fd = ::open((folder / ("inode" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              0600);
        if (fd < 0) return errno == ENOSPC;
        ::close(fd);
    }
    return false;
}

// The same on a real small file system through the game's own runner: the
// save area a tmpfs of its own with a link in the save's place, its inodes
// all taken (its blocks free), or its bytes but a few KiB. The start makes
// no promise, and its end's save, which cannot write its file, leaves the
// link (its target as it was) and says so.
TEST(SaveFile, AStartOnAFullFileSystemThroughTheRunnerPromisesNoSaveInALinksPlace) {
    struct Case {
        const char* name;
        const char* options;
        size_t left;  // bytes left free, where the bytes are filled
    };
    const Case cases[] = {{"no inode free", "nr_inodes=64", 0}, {"8 KiB free", "", 8 * 1024}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const fs::path save = FirstSavePath(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path(), target = run.folder + "/target";
        fs::copy_file(save, target);
        const std::string before = ReadFile(target), file = "The save file " + save.string();
        std::string report, why;
        const bool had = InASmallFileSystem(folder, 256 * 1024, [&] {
            fs::remove(save);
            fs::create_symlink(target, save);
            if (*k.options) {
                if (!FillTheInodes(folder)) return std::string("the inodes did not fill up\n");
            } else {
                if (!FillUp(folder)) return std::string("the file system did not fill up\n");
                const fs::path filler = folder / "filler";
                fs::resize_file(filler, fs::file_size(filler) - k.left);
            }
            const RunnerEnd end = RunTheRunnerUntil(run, file, true);
            std::ofstream(run.folder + "/end.txt", std::ios::binary) << end.output;
            return std::to_string(end.code) + (end.read ? "" : " unread") + ", " + Standing(save) + "\n";
        }, report, why, k.options);
        if (!had) GTEST_SKIP() << "no small file system of the test's own can be had here (" << why
                               << "): the start's promise is tested through its stand-in alone";
        const std::string output = ReadFile(run.folder + "/end.txt");
        EXPECT_EQ(report, "143, a link to target\n") << output;
        EXPECT_NE(output.find(LinkNotFollowed(save) + ", the game starts from its defaults\n"), std::string::npos)
            << output;
        EXPECT_EQ(Occurrences(output, "a file of its own"), 0u) << output;
        EXPECT_NE(output.find("Unable to save the game to " + save.string() +
                              ": the symbolic link there stays as it was\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(ReadFile(target), before);
    }
}

// --- What an unfinished save leaves ----------------------------------------

// Ends this process (a child of the test's) where the hook is called.
bool KillTheSaver() {
    ::raise(SIGKILL);
    return true;
}
void KillTheMover() { ::raise(SIGKILL); }

// A write of the file `name` in the save area's folder `folder`, killed (in
// a child) between its write and its name, or, for a file that must replace
// nothing where the rename takes no flag, between the link that gave it its
// name and the removal of its staged name.
void KillAWrite(const fs::path& folder, const std::string& name, bool afterTheLink) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string base = folder.string() + "/";
        if (afterTheLink) {
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetAfterLinkHook(KillTheMover);
            LoadSave_WriteNewSaveFile(base.c_str(), name.c_str(), "a copy, whole", 13);
        } else {
            LoadSave_SetBeforeCommitHook(KillTheSaver);
            LoadSave_WriteSaveFile(base.c_str(), name.c_str(), "cut off", 7);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The staged files' names in a folder: those that begin with ".gamedata.sav".
std::set<std::string> StagedNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".gamedata.sav", 0) == 0) names.insert(e.path().filename().string());
    return names;
}

// Another user than this process's, for the start's sweep to compare files with.
uid_t AnotherUser() { return ::geteuid() + 1; }

// What saves of this game killed at the worst moment (the game ended by
// force, the machine down) left beside the save is removed by the next
// start, which names each, through the real start-up: a save's staged file
// killed between its write and its name, and a copy's staged name killed
// between the link that gave the copy its name (where the rename takes no
// flag) and its removal (the copy stays whole). Whatever else has a staged
// file's form stays, and the console says nothing of it: another game's save
// under way (its writer's lock, here the test's own), a file another program
// holds by a record lock (fcntl, lockf) or a shared flock, another user's file (given away
// where the test is the superuser), one with another name besides (a hard
// link), a wider name than the game's writer makes (another stem, a copy's
// name the game never gives), a file of another name and a folder. The
// start then reads the save as ever. Where the sweep's user is another (the
// seam for it), a killed save's file stays too, until a start of its own
// user's. A file another program renames onto a killed save's name in the
// instant after the sweep checked that name (the sweep's hook) stays there,
// unsaid. Where the rename takes no flag, a killed save's file whose name
// another program removes once the move aside has linked it (the move's
// hook) is removed all the same, and named.
std::string g_renamedOnto;  // the file renamed onto the name the sweep checked
std::string g_sweptFolder;
void AnotherProgramRenamesOntoIt(const char* entry) {
    if (!g_renamedOnto.empty()) std::rename(g_renamedOnto.c_str(), (g_sweptFolder + "/" + entry).c_str());
    g_renamedOnto.clear();
}
std::string g_removedMeanwhile;  // the old name another program removes in a move's last instant
std::string g_removedMark;       // written once it has, the run being a child's
void AnotherProgramRemovesTheOldName() {
    if (g_removedMeanwhile.empty() || ::unlink(g_removedMeanwhile.c_str()) != 0) return;
    g_removedMeanwhile.clear();
    std::ofstream(g_removedMark) << "removed";
}

TEST(SaveFile, AStartRemovesOnlyWhatAnUnfinishedSaveOfTheGameLeft) {
    SaveRun run;
    const fs::path save = FirstSavePath(run);
    ASSERT_FALSE(save.empty());
    const fs::path folder = save.parent_path();
    const std::string copy = "gamedata.sav.damaged-20260105_120000";
    KillAWrite(folder, "gamedata.sav", false);
    KillAWrite(folder, copy, true);
    const std::set<std::string> dead = StagedNames(folder);
    ASSERT_EQ(dead.size(), 2u);
    ASSERT_EQ(ReadFile(folder / copy), "a copy, whole");

    std::vector<int> held;  // the descriptors that hold the locks, closed at the end
    const auto lockedBy = [&](const char* how) {
        return [&held, how](const fs::path& p) {
            const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const std::string kind = how;
            const bool ok = fd >= 0 && (kind == "flock"          ? ::flock(fd, LOCK_EX | LOCK_NB) == 0
                                        : kind == "shared flock" ? ::flock(fd, LOCK_SH | LOCK_NB) == 0
                                        : kind == "lockf"        ? ::lockf(fd, F_TLOCK, 0) == 0
                                                                 : ::fcntl(fd, F_SETLK, &lock) == 0);
            held.push_back(fd);
            return ok;
        };
    };
    struct Kept {
        const char* what;
        std::string name;
        std::function<bool(const fs::path&)> make;  // after the file is written; false: it cannot be had here
    };
    const auto nothing = [](const fs::path&) { return true; };
    const Kept kept[] = {
        {"another game's save under way", ".gamedata.sav.saving-99-1", lockedBy("flock")},
        {"a file another program holds by fcntl", ".gamedata.sav.saving-4242-2", lockedBy("fcntl")},
        {"a file another program holds by lockf", ".gamedata.sav.saving-4242-3", lockedBy("lockf")},
        {"a file another program holds by a shared flock", ".gamedata.sav.saving-4242-8", lockedBy("shared flock")},
        {"another user's",  ".gamedata.sav.saving-4242-4",
         [](const fs::path& p) { return ::geteuid() == 0 && ::chown(p.c_str(), 65534, 65534) == 0; }},
        {"a hard link", ".gamedata.sav.saving-4242-5",
         [&](const fs::path& p) { return ::link(p.c_str(), (run.folder + "/elsewhere").c_str()) == 0; }},
        {"a wider stem", ".gamedata.sav.notes.saving-4242-6", nothing},
        {"a copy's name the game never gives", ".gamedata.sav.damaged-yesterday.saving-4242-7", nothing},
        {"a file of another name", ".notes.txt.saving-1-1", nothing},
    };
    std::vector<std::string> stay;
    for (const Kept& k : kept) {
        std::ofstream(folder / k.name, std::ios::binary) << k.what;
        if (k.make(folder / k.name)) {
            stay.push_back(k.name);
        } else {
            EXPECT_STREQ(k.what, "another user's");  // only the superuser can give a file away
            fs::remove(folder / k.name);
        }
    }
    fs::create_directory(folder / ".gamedata.sav.saving-7-7");
    AtFirstFrame(run, [&](CInstance*) { run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts)); });
    EXPECT_EQ(run.Run(), "file hearts 5\n");
    for (const std::string& name : dead) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
        EXPECT_NE(run.harness.output.find("The file " + (folder / name).string() +
                                          ", which a save that did not finish left, is removed\n"),
                  std::string::npos)
            << run.harness.output;
    }
    EXPECT_EQ(ReadFile(folder / copy), "a copy, whole");
    // Never opened here while the locks are held: a process's record locks
    // on a file go when it closes any descriptor of it.
    for (const std::string& name : stay) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
    EXPECT_TRUE(fs::is_directory(folder / ".gamedata.sav.saving-7-7"));
    EXPECT_EQ(Occurrences(run.harness.output, "which a save that did not finish left"), 2u) << run.harness.output;

    // A start whose user is another: a killed save's file stays, unsaid; the
    // next start of this user's removes it.
    KillAWrite(folder, "gamedata.sav", false);
    const std::set<std::string> before = StagedNames(folder);
    run.harness.beforeFirstRoom = [] { LoadSave_SetStagedOwner(AnotherUser); };
    EXPECT_EQ(run.Run(), "file hearts 5\n");
    EXPECT_EQ(StagedNames(folder), before);
    EXPECT_EQ(run.harness.output.find("which a save that did not finish left"), std::string::npos)
        << run.harness.output;
    run.harness.beforeFirstRoom = nullptr;
    EXPECT_EQ(run.Run(), "file hearts 5\n");
    EXPECT_EQ(Occurrences(run.harness.output, "which a save that did not finish left"), 1u) << run.harness.output;

    // Another program's file, held by its shared flock, renamed onto a killed
    // save's name once the start has checked it: it stays there, unsaid.
    const std::set<std::string> staying = StagedNames(folder);
    KillAWrite(folder, "gamedata.sav", false);
    std::set<std::string> renamedOnto = StagedNames(folder);
    for (const std::string& name : staying) renamedOnto.erase(name);
    ASSERT_EQ(renamedOnto.size(), 1u);
    const fs::path theirs = run.folder + "/theirs";
    std::ofstream(theirs, std::ios::binary) << "another program's";
    ASSERT_TRUE(lockedBy("shared flock")(theirs));
    g_renamedOnto = theirs.string();
    g_sweptFolder = folder.string();
    run.harness.beforeFirstRoom = [] { LoadSave_SetBeforeSweepMovesHook(AnotherProgramRenamesOntoIt); };
    EXPECT_EQ(run.Run(), "file hearts 5\n");
    run.harness.beforeFirstRoom = nullptr;
    std::set<std::string> all = staying;
    all.insert(*renamedOnto.begin());
    EXPECT_EQ(StagedNames(folder), all);
    EXPECT_EQ(ReadFile(folder / *renamedOnto.begin()), "another program's");
    EXPECT_FALSE(fs::exists(theirs));
    EXPECT_EQ(run.harness.output.find("which a save that did not finish left"), std::string::npos)
        << run.harness.output;

    // Where the rename takes no flag, a killed save's file whose name another
    // program removes in the instant after the start's move aside linked it
    // under its own name: the move is done, the file is checked there and
    // removed, named once, and no name of it stays.
    const std::set<std::string> standing = StagedNames(folder);
    KillAWrite(folder, "gamedata.sav", false);
    std::set<std::string> killed = StagedNames(folder);
    for (const std::string& name : standing) killed.erase(name);
    ASSERT_EQ(killed.size(), 1u);
    g_removedMeanwhile = (folder / *killed.begin()).string();
    g_removedMark = run.folder + "/removed_meanwhile";
    run.harness.beforeFirstRoom = [] {
        File_SetRenameWithFlags(RefuseTheFlag);
        File_SetBeforeOldNameGoesHook(AnotherProgramRemovesTheOldName);
    };
    EXPECT_EQ(run.Run(), "file hearts 5\n");
    run.harness.beforeFirstRoom = nullptr;
    EXPECT_EQ(ReadFile(g_removedMark), "removed") << "the move aside never reached its old name's removal";
    EXPECT_EQ(StagedNames(folder), standing);
    EXPECT_EQ(Occurrences(run.harness.output, "which a save that did not finish left"), 1u) << run.harness.output;
    for (const int fd : held)
        if (fd >= 0) ::close(fd);
    for (const Kept& k : kept)
        if (std::find(stay.begin(), stay.end(), k.name) != stay.end()) {
            EXPECT_EQ(ReadFile(folder / k.name), k.what);
        }
}

// Another program, or another game's start, acting at the last instants of
// this game's own start and saves, through the real start-up (each seam
// stands in for that instant): nothing of theirs or of the game's is lost,
// and the console says only what is so, on a file system that takes the
// rename's flag and on one that refuses it.
//
// A save at the instant between the making of its file and its lock, when
// another game's start sweeps the save area: its file has no name there
// yet, so the sweep removes nothing, says nothing, and the save is whole.
std::string g_markFolder;  // where a hook, in the run's child, writes that it ran
bool g_sweepAtTheLock = false;
void AnotherStartSweepsAtTheLock() {
    if (!g_sweepAtTheLock) return;
    g_sweepAtTheLock = false;
    CInstance* c = Controller();
    if (c) gamefiles::RemoveAbandonedSaves(c, c, SaveName(c));
    std::ofstream(g_markFolder + "/swept at the lock") << (c ? "swept" : "no controller");
}
// A file another program renames onto a killed save's name once the start
// checked it, and a third file that takes the name again once the start
// has moved it aside.
std::string g_theirs, g_third, g_area;
void TheirFileTakesTheCheckedName(const char* entry) {
    if (g_theirs.empty()) return;
    std::rename(g_theirs.c_str(), (g_area + "/" + entry).c_str());
    g_theirs.clear();
}
void AThirdFileTakesTheNameAgain(const char* entry) {
    if (g_third.empty()) return;
    std::rename(g_third.c_str(), (g_area + "/" + entry).c_str());
    g_third.clear();
    std::ofstream(g_markFolder + "/taken again") << entry;
}
// Where the rename takes no flag: another program renames its file onto a
// killed save's name between the move's reading of it and its link.
std::string g_swapOnto;
void TheirFileSwappedOntoTheOldName() {
    if (g_theirs.empty()) return;
    std::rename(g_theirs.c_str(), g_swapOnto.c_str());
    g_theirs.clear();
    std::ofstream(g_markFolder + "/swapped") << "swapped";
}

TEST(SaveFile, AStartAndASaveBesideAnotherProgramAtTheirLastInstantsLoseNothing) {
    SaveRun run;
    const fs::path save = FirstSavePath(run);
    ASSERT_FALSE(save.empty());
    const fs::path folder = save.parent_path();
    g_markFolder = run.folder;
    g_area = folder.string();
    const std::string notFinished = "which a save that did not finish left";
    std::vector<int> locks;  // the other programs' locks, closed at the end
    const auto theirsLocked = [&](const fs::path& p, const char* bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
        const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_TRUE(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) << p;
        locks.push_back(fd);
        struct stat st {};
        ::fstat(fd, &st);
        return st;
    };
    const auto linksOf = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_nlink : 0;
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the rename's flag refused" : "the rename's flag taken");
        static bool s_refused;
        s_refused = refused;
        ASSERT_TRUE(StagedNames(folder).empty());

        // The save's file at the instant before its lock, another start
        // sweeping; where the file system makes no file without a name, the
        // file made under its name there is removed and named, and the save
        // makes another and is whole all the same.
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "files without a name" : "no file without a name");
            static bool s_unnamed;
            s_unnamed = unnamed;
            fs::remove(run.folder + "/swept at the lock");
            run.harness.beforeFirstRoom = [] {
                if (s_refused) File_SetRenameWithFlags(RefuseTheFlag);
                if (!s_unnamed) LoadSave_SetUnnamedFileOpen(filetest::RefuseUnnamedFiles);
                LoadSave_SetBeforeStagedLockHook(AnotherStartSweepsAtTheLock);
                g_sweepAtTheLock = true;
            };
            AtFirstFrame(run, [](CInstance* c) {
                script::SetGlobal(var::settings_hearts, s_unnamed ? 3 : 4);
                SaveNow(c);
            });
            EXPECT_EQ(run.Run(), "");
            EXPECT_EQ(ReadFile(run.folder + "/swept at the lock"), "swept");
            EXPECT_EQ(Occurrences(run.harness.output, notFinished), unnamed ? 0u : 1u) << run.harness.output;
            EXPECT_NE(ReadFile(save).find(unnamed ? "hearts=\"3.000000\"" : "hearts=\"4.000000\""), std::string::npos)
                << ReadFile(save);
            EXPECT_TRUE(StagedNames(folder).empty());
            run.harness.beforeFrame = nullptr;
        }

        // Their file, renamed onto a killed save's name once the start
        // checked it, and a third file that takes the name again once the
        // start moved theirs aside: theirs is kept under a name of its own,
        // said once, and the next start, their lock gone, leaves it.
        KillAWrite(folder, "gamedata.sav", false);
        std::set<std::string> killed = StagedNames(folder);
        ASSERT_EQ(killed.size(), 1u);
        const std::string entry = *killed.begin();
        g_theirs = run.folder + "/theirs";
        g_third = run.folder + "/third";
        const struct stat theirs = theirsLocked(g_theirs, "another program's");
        theirsLocked(g_third, "a third program's");
        run.harness.beforeFirstRoom = [] {
            if (s_refused) File_SetRenameWithFlags(RefuseTheFlag);
            LoadSave_SetBeforeSweepMovesHook(TheirFileTakesTheCheckedName);
            LoadSave_SetAfterSweepMovesAsideHook(AThirdFileTakesTheNameAgain);
        };
        EXPECT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(run.folder + "/taken again"), entry);
        const fs::path kept = folder / (entry + ".kept");
        EXPECT_EQ(Occurrences(run.harness.output, "The file " + (folder / entry).string() +
                                                      ", which no save of the game left, is kept as " +
                                                      kept.string() +
                                                      ": another file took its name as the start looked at it\n"),
                  1u)
            << run.harness.output;
        EXPECT_EQ(run.harness.output.find(notFinished), std::string::npos) << run.harness.output;
        struct stat now {};
        EXPECT_EQ(::lstat(kept.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, theirs.st_ino);
        EXPECT_EQ(now.st_nlink, 1u);
        EXPECT_EQ(ReadFile(kept), "another program's");
        EXPECT_EQ(ReadFile(folder / entry), "a third program's");
        ::close(locks[locks.size() - 2]);  // theirs: nothing holds it now
        run.harness.beforeFirstRoom = [] {
            if (s_refused) File_SetRenameWithFlags(RefuseTheFlag);
        };
        EXPECT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(kept), "another program's");
        EXPECT_EQ(run.harness.output.find("The file "), std::string::npos) << run.harness.output;
        EXPECT_EQ(StagedNames(folder), (std::set<std::string>{entry, entry + ".kept"}));
        ::close(locks.back());
        locks.clear();
        for (const std::string& name : StagedNames(folder)) fs::remove(folder / name);

        // Where the rename takes no flag, their file renamed onto a killed
        // save's name between the start's reading of that name and its link
        // as it moves it aside: theirs gains no name of the game's, stays
        // where it was put, alone, and nothing is said.
        if (!refused) continue;
        KillAWrite(folder, "gamedata.sav", false);
        killed = StagedNames(folder);
        ASSERT_EQ(killed.size(), 1u);
        g_theirs = run.folder + "/theirs";
        g_swapOnto = (folder / *killed.begin()).string();
        const struct stat swapped = theirsLocked(g_theirs, "another program's");
        fs::remove(run.folder + "/swapped");
        run.harness.beforeFirstRoom = [] {
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetBeforeLinkHook(TheirFileSwappedOntoTheOldName);
        };
        EXPECT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(run.folder + "/swapped"), "swapped") << "the move aside never reached its link";
        EXPECT_EQ(run.harness.output.find("The file "), std::string::npos) << run.harness.output;
        EXPECT_EQ(StagedNames(folder), killed);
        EXPECT_EQ(::lstat(g_swapOnto.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, swapped.st_ino);
        EXPECT_EQ(linksOf(g_swapOnto), 1u);
        EXPECT_EQ(ReadFile(g_swapOnto), "another program's");
        for (const int fd : locks) ::close(fd);
        locks.clear();
        for (const std::string& name : StagedNames(folder)) fs::remove(folder / name);
    }
    run.harness.beforeFirstRoom = nullptr;
}

// Another program renames a file of its own onto a name the game is moving
// a file of its own from, in the instant before the game's move takes that
// name (the seam before a name is taken aside stands in for it): the start's
// sweep moving a killed save's file aside where the rename takes no flag, a
// save giving its staged file the save's name (the flag taken and refused),
// and a start setting aside a save larger than any, or a folder in the
// save's place (where the rename takes no flag). Through the real start-up: their file is never lost, nor put in
// the save's place; it stays at the name, alone, and nothing is said of it;
// where yet another file takes the name in the instant after the game took
// it aside, theirs is kept as the name with ".kept", said once. The save,
// and the file set aside, are whole.
struct RenamedOnto {
    std::string folder;  // the save area
    std::string leaf;    // the name theirs is renamed onto; empty: a save's staged name, whichever
    std::string theirs;  // their file; empty once renamed
    std::string third;   // the file that takes the name again; empty: none, or once renamed
    std::string at;      // the name theirs was renamed onto
};
RenamedOnto g_renamed;
void TheirsOntoTheNameTakenAside(const char* name) {
    const std::string n = name;
    const bool staged = g_renamed.leaf.empty() && n.rfind(".gamedata.sav.saving-", 0) == 0 &&
                        File_NameOwnNameIsBeside(name).empty();
    if (g_renamed.theirs.empty() || !(staged || n == g_renamed.leaf)) return;
    std::rename(g_renamed.theirs.c_str(), (g_renamed.folder + "/" + n).c_str());
    g_renamed.theirs.clear();
    g_renamed.at = n;
    std::ofstream(g_markFolder + "/renamed onto") << n;
}
void AThirdOntoTheNameAgain(const char* name) {
    if (g_renamed.third.empty() || g_renamed.at != name) return;
    std::rename(g_renamed.third.c_str(), (g_renamed.folder + "/" + name).c_str());
    g_renamed.third.clear();
}
// Where no link can be made (a folder): the folder read renamed elsewhere
// once the move made its empty one at the new name, and theirs put in its
// place.
void TheirFolderInTheReadOnesPlace() {
    if (g_renamed.theirs.empty()) return;
    const std::string name = g_renamed.folder + "/" + g_renamed.leaf;
    std::rename(name.c_str(), (g_markFolder + "/elsewhere").c_str());
    std::rename(g_renamed.theirs.c_str(), name.c_str());
    g_renamed.theirs.clear();
    g_renamed.at = g_renamed.leaf;
    std::ofstream(g_markFolder + "/renamed onto") << g_renamed.leaf;
}

TEST(SaveFile, AFileRenamedOntoANameTheGameMovesFromIsNeverLost) {
    SaveRun run;
    const fs::path save = FirstSavePath(run);
    ASSERT_FALSE(save.empty());
    run.harness.beforeFrame = nullptr;
    const fs::path folder = save.parent_path();
    g_markFolder = run.folder;
    const std::string renamed = run.folder + "/renamed onto", theirsPath = run.folder + "/theirs",
                      thirdPath = run.folder + "/third";
    std::vector<int> locks;  // their locks, so no start removes what stands at a staged name
    const auto locked = [&](const std::string& p, const char* bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
        const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_TRUE(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) << p;
        locks.push_back(fd);
        struct stat st {};
        ::fstat(fd, &st);
        return st;
    };
    const auto expectTheirs = [](const fs::path& p, const struct stat& theirs) {
        struct stat now {};
        EXPECT_EQ(::lstat(p.c_str(), &now), 0) << p;
        EXPECT_EQ(now.st_ino, theirs.st_ino) << p;
        EXPECT_EQ(now.st_nlink, 1u) << p;
        EXPECT_EQ(ReadFile(p), "another program's") << p;
    };
    const auto clear = [&] {
        for (const int fd : locks) ::close(fd);
        locks.clear();
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path() != save) fs::remove_all(e.path());
        fs::remove(renamed);
    };
    const auto keptLine = [&](const std::string& at, const char* as) {
        return "The file " + (folder / at).string() + ", which no save of the game left, is kept as " +
               (folder / (at + ".kept")).string() + ": another file took its name as " + as + "\n";
    };
    const char* const moved = "the game moved a file of its own from there";
    const std::string kKeptBy = "which no save of the game left, is kept as";
    for (const bool retaken : {false, true}) {
        SCOPED_TRACE(retaken ? "the name taken again" : "nothing more");
        static bool s_retaken;
        s_retaken = retaken;

        // The start's sweep moving a killed save's file aside.
        KillAWrite(folder, "gamedata.sav", false);
        const std::set<std::string> killed = StagedNames(folder);
        ASSERT_EQ(killed.size(), 1u);
        const std::string entry = *killed.begin();
        struct stat theirs = locked(theirsPath, "another program's");
        if (retaken) locked(thirdPath, "a third program's");
        g_renamed = {folder.string(), entry, theirsPath, retaken ? thirdPath : "", ""};
        run.harness.beforeFirstRoom = [] {
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetBeforeTakeAsideHook(TheirsOntoTheNameTakenAside);
            File_SetAfterTakenAsideHook(AThirdOntoTheNameAgain);
        };
        EXPECT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(renamed), entry) << "the move aside never took the old name";
        EXPECT_EQ(Occurrences(run.harness.output, "The file " + (folder / entry).string() +
                                                      ", which a save that did not finish left, is removed\n"),
                  1u)
            << run.harness.output;
        expectTheirs(folder / (entry + (retaken ? ".kept" : "")), theirs);
        EXPECT_EQ(Occurrences(run.harness.output, kKeptBy), retaken ? 1u : 0u) << run.harness.output;
        if (retaken) {
            EXPECT_EQ(Occurrences(run.harness.output, keptLine(entry, "the start looked at it")), 1u)
                << run.harness.output;
            EXPECT_EQ(ReadFile(folder / entry), "a third program's");
        }
        clear();

        // A save giving its staged file the save's name.
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(refused ? "the rename's flag refused" : "the rename's flag taken");
            static bool s_refused;
            s_refused = refused;
            theirs = locked(theirsPath, "another program's");
            if (retaken) locked(thirdPath, "a third program's");
            g_renamed = {folder.string(), "", theirsPath, retaken ? thirdPath : "", ""};
            run.harness.beforeFirstRoom = [] {
                if (s_refused) File_SetRenameWithFlags(RefuseTheFlag);
                File_SetBeforeTakeAsideHook(TheirsOntoTheNameTakenAside);
                File_SetAfterTakenAsideHook(AThirdOntoTheNameAgain);
            };
            AtFirstFrame(run, [](CInstance* c) {
                script::SetGlobal(var::settings_hearts, s_retaken ? 3 : 4);
                SaveNow(c);
            });
            EXPECT_EQ(run.Run(), "");
            run.harness.beforeFrame = nullptr;
            const std::string at = ReadFile(renamed);
            ASSERT_EQ(at.rfind(".gamedata.sav.saving-", 0), 0u) << "the save never took its staged name aside: " << at;
            EXPECT_NE(ReadFile(save).find(retaken ? "hearts=\"3.000000\"" : "hearts=\"4.000000\""), std::string::npos)
                << ReadFile(save);
            EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
            expectTheirs(folder / (at + (retaken ? ".kept" : "")), theirs);
            EXPECT_EQ(Occurrences(run.harness.output, kKeptBy), retaken ? 1u : 0u) << run.harness.output;
            if (retaken) {
                EXPECT_EQ(Occurrences(run.harness.output, keptLine(at, moved)), 1u) << run.harness.output;
                EXPECT_EQ(ReadFile(folder / at), "a third program's");
            }
            // Kept under a name of that form, it stays once its lock is gone.
            ::close(locks.front());
            locks.erase(locks.begin());
            run.harness.beforeFirstRoom = nullptr;
            EXPECT_EQ(run.Run(), "");
            if (retaken) expectTheirs(folder / (at + ".kept"), theirs);
            clear();
        }

        // A start setting aside a save larger than any.
        const std::string large(4194305, 'x');
        std::ofstream(save, std::ios::binary | std::ios::trunc) << large;
        theirs = locked(theirsPath, "another program's");
        if (retaken) locked(thirdPath, "a third program's");
        g_renamed = {folder.string(), "gamedata.sav", theirsPath, retaken ? thirdPath : "", ""};
        run.harness.beforeFirstRoom = [] {
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetBeforeTakeAsideHook(TheirsOntoTheNameTakenAside);
            File_SetAfterTakenAsideHook(AThirdOntoTheNameAgain);
        };
        // What stands at the save's name once the start is done (the run's
        // end saves over it).
        AtFirstFrame(run, [&run](CInstance* c) {
            struct stat st {};
            ::lstat(SavePath(c).c_str(), &st);
            run.harness.Report(ReadFile(SavePath(c)) + ", " + std::to_string(st.st_nlink) + " link");
        });
        EXPECT_EQ(run.Run(), retaken ? "a third program's, 1 link\n" : "another program's, 1 link\n");
        run.harness.beforeFrame = nullptr;
        EXPECT_EQ(ReadFile(renamed), "gamedata.sav") << "the move aside never took the old name";
        std::string copy;  // the copy the start set aside (the run's end may keep another)
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(kDamaged, 0) == 0 && fs::file_size(e.path()) == large.size())
                copy = e.path().string();
        ASSERT_FALSE(copy.empty()) << Entries(folder);
        EXPECT_EQ(ReadFile(copy), large);
        EXPECT_NE(run.harness.output.find("The save file " + save.string() +
                                          " is 4194305 bytes, more than any save holds: it is set aside as " + copy),
                  std::string::npos)
            << run.harness.output;
        EXPECT_EQ(Occurrences(run.harness.output, kKeptBy), retaken ? 1u : 0u) << run.harness.output;
        if (retaken) {
            expectTheirs(folder / "gamedata.sav.kept", theirs);
            EXPECT_EQ(Occurrences(run.harness.output, keptLine("gamedata.sav", moved)), 1u) << run.harness.output;
        }
        clear();
        run.harness.beforeFirstRoom = nullptr;
        fs::remove(save);

        // A start setting aside a folder in the save's place, where the
        // rename takes no flag: theirs, a folder too, put at the name once the
        // start read it. The start sets nothing aside then and saves nothing.
        fs::create_directory(save);
        std::ofstream(save / "inside") << "the folder's";
        fs::create_directory(theirsPath);
        std::ofstream(theirsPath + "/inside") << "another program's";
        if (retaken) locked(thirdPath, "a third program's");
        g_renamed = {folder.string(), "gamedata.sav", theirsPath, retaken ? thirdPath : "", ""};
        run.harness.beforeFirstRoom = [] {
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetAfterPlaceholderHook(TheirFolderInTheReadOnesPlace);
            File_SetAfterTakenAsideHook(AThirdOntoTheNameAgain);
        };
        EXPECT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(renamed), "gamedata.sav") << "the move never made its empty folder";
        EXPECT_EQ(ReadFile(run.folder + "/elsewhere/inside"), "the folder's");
        const fs::path theirFolder = retaken ? folder / "gamedata.sav.kept" : save;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(theirFolder))) << Entries(folder);
        EXPECT_EQ(ReadFile(theirFolder / "inside"), "another program's");
        EXPECT_TRUE(CopyBeside(save).empty()) << Entries(folder);
        EXPECT_NE(run.harness.output.find("The save file " + save.string() +
                                          " is a folder, which could not be read, nor set aside"),
                  std::string::npos)
            << run.harness.output;
        EXPECT_EQ(Occurrences(run.harness.output, kKeptBy), retaken ? 1u : 0u) << run.harness.output;
        if (retaken) {
            EXPECT_EQ(ReadFile(save), "a third program's");
            EXPECT_EQ(Occurrences(run.harness.output, keptLine("gamedata.sav", moved)), 1u) << run.harness.output;
        }
        clear();
        fs::remove_all(save);
        fs::remove_all(run.folder + "/elsewhere");
        run.harness.beforeFirstRoom = nullptr;
    }
}

// A save whose folder could not be synced once its file took its name is
// not called saved: the console says the file there is the save's but the
// disk may not keep it, once for saves that fail one after another; a copy
// whose folder could not be synced is not kept (a damaged file met then is
// not saved over). The next save, with a sync, saves and says nothing of it.
TEST(SaveFile, ASaveWhoseFolderCannotBeSyncedIsNotCalledSaved) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    StartFrom(run, save, whole, [&](CInstance* c) {
        {
            const SaveFolderSync sync = LoadSave_SetFolderSync(filetest::FailTheFolderSync);
            SetSavedValues(c);
            script::SetGlobal(var::settings_hearts, 2);
            SaveNow(c);
            SaveNow(c);
            const std::string cut = WithoutLastLine(ReadFile(SavePath(c)));
            std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << cut;
            SaveNow(c);
            LoadSave_SetFolderSync(sync);
            run.harness.Report(std::string(ReadFile(SavePath(c)) == cut ? "the damaged file as it was"
                                                                        : "the damaged file changed") +
                               ", " + CopyLine(c, cut));
        }
        SaveNow(c);
        run.harness.Report("then " + NotASavesOwn(ReadFile(SavePath(c))) + ", " + CopyLine(c, ""));
    });
    EXPECT_EQ(run.Run(), "the damaged file as it was, copies 0\nthen clean, copies 1 different\n");
    const std::string& output = run.harness.output;
    const std::string unsynced = "Unable to save the game to " + save.string() +
                                 ": the save's file has its name there, but its folder could not be synced, so the "
                                 "disk may not keep it\n";
    EXPECT_EQ(Occurrences(output, unsynced), 1u) << output;
    EXPECT_NE(output.find("The save file " + save.string() + " changed while the game ran and is damaged, and no copy "
                          "of it could be kept in " + save.parent_path().string() + "/: this save does not replace it"),
              std::string::npos)
        << output;
}

// A save on a file system that refuses to sync its folders (the stand-in for
// the folder's sync, in the run's first frame), on one whose rename takes
// the flag and on one that refuses it, that meets in the save's place what
// it does not save over. A symbolic link: the save's file takes the link's
// place (its target untouched), and the console says the link was there and
// that the save's file has its name but the disk may not keep it, never that
// the file is a link. A folder or a file of mode 000: set aside, and the
// save's file that took its place gives the name up again; the one set aside
// goes back, as it was, with no copy and no staged file left, and the
// console says so. Each line once, however many saves in a row fail; the
// next save with a sync goes through and says what it did.
TEST(SaveFile, WhereTheFolderCannotBeSyncedTheConsoleSaysWhatTheSaveDid) {
    struct Thing {
        const char* name;
        std::function<void(const fs::path& save, const fs::path& target)> make;
        const char* failed;  // after "The save file <path>", and then after "Unable to save the game to <path>"
        const char* unable;
        const char* synced;  // after "The save file <path>", %c the copy
    };
    const Thing things[] = {
        {"a symbolic link",
         [](const fs::path& save, const fs::path& target) {
             fs::copy_file(save, target, fs::copy_options::overwrite_existing);
             fs::remove(save);
             fs::create_symlink(target, save);
         },
         " was a symbolic link, which the game does not follow: what it pointed to was not read, and the save's file "
         "took the link's place\n",
         ": the save's file has its name there, but its folder could not be synced, so the disk may not keep it\n",
         nullptr},
        {"a folder",
         [](const fs::path& save, const fs::path&) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         " is a folder, which could not be read: it was set aside, but once the save's file took its place, the folder "
         "that holds them could not be synced, so that file gave the name up again, and the one set aside is back in "
         "its place\n",
         ": the folder there could not be read, and stays as it was\n",
         " is a folder, which could not be read: it is set aside as %c, and the save puts a file of its own in its "
         "place\n"},
        {"a file of mode 000", [](const fs::path& save, const fs::path&) { ::chmod(save.c_str(), 0); },
         " could not be read: it was set aside, but once the save's file took its place, the folder that holds them "
         "could not be synced, so that file gave the name up again, and the one set aside is back in its place\n",
         ": the file there could not be read, and stays as it was\n",
         " could not be read: it is set aside as %c, and the save puts a file of its own in its place\n"},
    };
    for (const bool refused : {false, true}) {
        for (const Thing& k : things) {
            SCOPED_TRACE(std::string(k.name) + (refused ? ", the rename's flag refused" : ""));
            SaveRun run;
            const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
            const fs::path save = OnlySave(run);
            ASSERT_FALSE(save.empty());
            const fs::path folder = save.parent_path(), target = run.folder + "/target";
            run.harness.beforeFirstRoom = [&] {
                if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
                if (refused) File_SetRenameWithFlags(RefuseTheFlag);
            };
            StartFrom(run, save, whole, [&](CInstance* c) {
                k.make(save, target);
                ino_t before = 0, after = 0;
                const std::string made = Standing(save, &before);
                filetest::g_folderSyncsFailed = 0;
                {
                    const filetest::ScopedHook<SaveFolderSync> sync(LoadSave_SetFolderSync,
                                                                    filetest::FailTheFolderSync);
                    SetSavedValues(c);
                    SaveNow(c);
                    SaveNow(c);
                }
                const std::string now = Standing(save, &after);
                run.harness.Report(std::string(filetest::g_folderSyncsFailed > 0 ? "unsynced: " : "no sync met: ") +
                                   (now == made && after == before ? "as it was"
                                    : now.rfind("a file of mode 644", 0) == 0
                                        ? "the save's file " + NotASavesOwn(ReadFile(save))
                                        : now) +
                                   ", copies " + std::to_string(DamagedCopies(c).size()) + ", staged " +
                                   std::to_string(StagedNames(folder).size()));
                SaveNow(c);
                run.harness.Report("synced: the save " + NotASavesOwn(ReadFile(save)) + ", copies " +
                                   std::to_string(DamagedCopies(c).size()));
                for (const fs::path& p : DamagedCopies(c)) ::chmod(p.c_str(), 0700);
            });
            const bool link = k.synced == nullptr;
            EXPECT_EQ(run.Run(), std::string("unsynced: ") + (link ? "the save's file clean, copies 0, staged 0\n"
                                                                    : "as it was, copies 0, staged 0\n") +
                                     "synced: the save clean, copies " + (link ? "0" : "1") + "\n");
            const std::string& output = run.harness.output;
            const std::string file = "The save file " + save.string();
            const std::string unable = "Unable to save the game to " + save.string();
            EXPECT_NE(output.find(file + k.failed + unable + k.unable), std::string::npos) << output;
            EXPECT_EQ(Occurrences(output, file + k.failed), 1u) << output;
            EXPECT_EQ(Occurrences(output, unable), 1u) << output;
            if (link) {
                EXPECT_EQ(ReadFile(target), whole);
                EXPECT_EQ(output.find(" is a symbolic link"), std::string::npos) << output;
            } else {
                std::string synced = file + k.synced;
                synced.replace(synced.find("%c"), 2, CopyBeside(save));
                EXPECT_NE(output.find(synced), std::string::npos) << output;
                EXPECT_EQ(output.find("nor set aside"), std::string::npos) << output;
            }
        }
    }
}

// --- File systems whose rename takes no flag --------------------------------

// Takes the first copy's name the game finds free just before its copy takes
// it, as another game's copy on the same save area would.
void TakeTheFirstCopysName(const std::string& path) {
    static bool taken = false;  // in the run's child: each run starts with none taken
    if (taken) return;
    taken = true;
    std::ofstream(path, std::ios::binary) << "another game's";
}

// Where the file system's rename takes no flag, every move of the save that
// never replaces still keeps its promise, through the real start-up with the
// stand-in installed before the controller's creation: a damaged save is kept
// as a copy, and a save that cannot be read (no permission to read it,
// another user's file, which the kernel's rule on hard links gives no link
// of, a folder, a pipe) is set aside, by a start and by a save that meets it
// (changed while the game ran); the run's save then writes its file. A copy's
// name another game takes as the copy takes it is never replaced: the copy
// takes the next name, and both stay.
TEST(SaveFile, OnAFileSystemWhoseRenameTakesNoFlagASaveIsSetAsideAndTheRunSaves) {
    struct Thing {
        const char* name;
        std::function<void(const fs::path& save)> make;
        std::string copy;  // what the copy is, as Area shows it ("f*": a file of the save's size)
        const char* told;  // after "The save file <path>", %c the copy
        bool onlyAsSuperuser;
    };
    const Thing things[] = {
        {"a damaged save",
         [](const fs::path& save) {
             const std::string cut = WithoutLastLine(ReadFile(save));
             std::ofstream(save, std::ios::binary | std::ios::trunc) << cut;
         },
         "f*", " is damaged: a copy of it is kept as %c", false},
        {"no permission to read it", [](const fs::path& save) { ::chmod(save.c_str(), 0); }, "f*",
         " could not be read: it is set aside as %c", false},
        {"another user's",
         [](const fs::path& save) {
             if (::chmod(save.c_str(), 0600) != 0 || ::chown(save.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
         },
         "f*", " could not be read: it is set aside as %c", true},
        {"a folder",
         [](const fs::path& save) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         "d(inside:f 4)", " is a folder, which could not be read: it is set aside as %c", false},
        {"a pipe",
         [](const fs::path& save) {
             fs::remove(save);
             if (::mkfifo(save.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
         },
         "p", " is a pipe, which could not be read: it is set aside as %c", false},
    };
    struct When {
        const char* name;
        bool atStart;   // else met by a save, the file changed while the game ran
        bool nameTaken;  // another game takes the first copy's name as the copy takes it
    };
    for (const When w : {When{"at a start", true, false}, When{"at a save", false, false},
                         When{"at a start, the copy's name taken", true, true}}) {
        for (const Thing& k : things) {
            SCOPED_TRACE(std::string(w.name) + ": " + k.name);
            if (k.onlyAsSuperuser && ::geteuid() != 0) {
                std::printf("[ SKIPPED ] %s: only the superuser can give a file to another user\n", k.name);
                continue;
            }
            SaveRun run;
            const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
            const fs::path save = OnlySave(run);
            ASSERT_FALSE(save.empty());
            const fs::path folder = save.parent_path();
            const bool damaged = std::string(k.name) == "a damaged save";
            // Makes the thing, and keeps what its copy is to hold: the damaged
            // file, or the file as it was before it could not be read.
            const auto make = [&] {
                const std::string was = ReadFile(save);
                k.make(save);
                std::ofstream(run.folder + "/copy_bytes", std::ios::binary) << (damaged ? ReadFile(save) : was);
            };
            if (w.atStart) make();
            run.harness.beforeFirstRoom = [&] {
                if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
                File_SetRenameWithFlags(RefuseTheFlag);
                if (w.nameTaken) gamefiles::SetBeforeCopyTakesName(TakeTheFirstCopysName);
            };
            AtFirstFrame(run, [&](CInstance* c) {
                const int32_t atStart = g_flagRefused;
                if (!w.atStart) make();
                SetSavedValues(c);
                SaveNow(c);
                // Never read as a file what is none (a pipe would wait).
                const bool file = fs::is_regular_file(fs::symlink_status(SavePath(c)));
                run.harness.Report(std::string(g_flagRefused > (w.atStart ? 0 : atStart) ? "the flag refused"
                                                                                        : "the flag never refused") +
                                   ", the save " + (file ? NotASavesOwn(ReadFile(SavePath(c))) : "no file"));
            });
            EXPECT_EQ(run.Run(), "the flag refused, the save clean\n");
            ::chmod(folder.c_str(), 0700);
            for (const auto& e : fs::directory_iterator(folder))
                if (!fs::is_directory(fs::symlink_status(e.path()))) ::chmod(e.path().c_str(), 0600);
            // The save a plain file (never opened as anything else here: a pipe would wait).
            if (!fs::is_regular_file(fs::symlink_status(save))) {
                ADD_FAILURE() << Area(folder) << "\n" << run.harness.output;
                continue;
            }
            const std::string before = ReadFile(run.folder + "/copy_bytes");
            const std::string shown = k.copy == "f*" ? "f " + std::to_string(before.size()) : k.copy;
            // The copy under "-2" sorts before the name another game took.
            const std::string copies = "copy:" + shown + (w.nameTaken ? " copy:f 14" : "");
            EXPECT_EQ(Area(folder), copies + " gamedata.sav:f " + std::to_string(ReadFile(save).size()));
            std::string copy;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                // Never read as a file what is none (a pipe would wait).
                const bool file = fs::is_regular_file(fs::symlink_status(e.path()));
                if (name.rfind(kDamaged, 0) == 0 && (!file || ReadFile(e.path()) != "another game's"))
                    copy = e.path().string();
            }
            if (k.copy == "f*") {
                EXPECT_EQ(ReadFile(copy), before);
            }
            if (w.nameTaken) {
                EXPECT_EQ(copy.substr(copy.size() - 2), "-2");
            }
            std::string told = std::string(k.told).replace(std::string(k.told).find("%c"), 2, copy);
            if (!w.atStart && damaged)
                told = " changed while the game ran and is damaged: a copy of it is kept as " + copy;
            EXPECT_NE(run.harness.output.find("The save file " + save.string() + told), std::string::npos)
                << run.harness.output;
            EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
            EXPECT_EQ(run.harness.output.find("nothing is saved in this run"), std::string::npos) << run.harness.output;
            // The next start, on the same file system: the run's values, read whole.
            AtFirstFrame(run, [&](CInstance* c) {
                run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts) + " " + Progress(c));
            });
            run.harness.beforeFirstRoom = [&] { File_SetRenameWithFlags(RefuseTheFlag); };
            EXPECT_EQ(run.Run(), "file hearts 5 " + std::string(kSavedProgress) + "\n");
        }
    }
}

// Once a save's file that cannot be read is linked under its copy's name (on
// a file system whose rename takes no flag), another game saves its own file
// under the save's name, as it may at any moment.
std::string g_anotherGameSaves;
void AnotherGameSavesOnce() {
    static bool saved = false;  // in the run's child
    if (saved) return;
    saved = true;
    const std::string temporary = g_anotherGameSaves + ".another";
    std::ofstream(temporary, std::ios::binary) << "[game]\r\nhearts=\"1.000000\"\r\n";
    std::rename(temporary.c_str(), g_anotherGameSaves.c_str());
}

// Where the rename takes no flag, a file set aside takes its copy's name as a
// hard link, and its own name goes only while it still names that file: a
// save another game writes under the save's name once the link is made stays
// as that game wrote it, the file set aside lies whole under the copy's
// name, and this save, finding the name taken, writes nothing there and says
// so. Through the real start-up, the stand-in and the other game installed
// in its first frame.
TEST(SaveFile, WhereTheRenameTakesNoFlagAnotherGamesSaveWrittenMeanwhileStays) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    g_anotherGameSaves = save.string();
    run.harness.beforeFirstRoom = [&] {
        if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
    };
    StartFrom(run, save, whole, [&](CInstance* c) {
        ::chmod(SavePath(c).c_str(), 0);
        File_SetRenameWithFlags(RefuseTheFlag);
        File_SetAfterLinkHook(AnotherGameSavesOnce);
        SaveNow(c);
        File_SetAfterLinkHook(nullptr);
        const std::vector<fs::path> copies = DamagedCopies(c);
        for (const fs::path& p : copies) ::chmod(p.c_str(), 0600);
        run.harness.Report(std::string(ReadFile(SavePath(c)) == "[game]\r\nhearts=\"1.000000\"\r\n"
                                           ? "another game's save"
                                           : "not another game's save") +
                           ", " + CopyLine(c, ReadFile(run.folder + "/first_save_bytes")));
        // The game end's save is not this test's.
        RemoveSave(c);
    });
    const std::string file = "The save file " + save.string();
    EXPECT_EQ(run.Run(), "another game's save, copies 1 same\n");
    const std::string copy = CopyBeside(save);
    EXPECT_NE(run.harness.output.find(file + " could not be read: it is set aside as " + copy +
                                      ", and another file took its place before the save's could\n"
                                      "Unable to save the game to " + save.string() + ": another file took its place\n"),
              std::string::npos)
        << run.harness.output;
}

// Where the rename takes no flag, a save's file that takes the name of a
// folder set aside is linked there, and its staged name goes after: only
// then is the save done. Where another game saves its own file under that
// name the moment the link is made, the save did not reach its file: the
// console says the folder is set aside and another file took its place, and
// that the save did not reach its file; another game's save stays, and
// nothing is left for the next start to remove as a save that did not
// finish. Where the staged name cannot go (the save area turns read-only
// the moment the link is made), the save is not called done either: the
// console says the folder is set aside, and that the save's file has its
// name but the name it was written under could not be removed, which the
// next start removes, saying so. Through the real start-up, the stand-in
// and the other program installed in its first frame, the superuser
// meeting the permissions as a player does.
TEST(SaveFile, WhereTheRenameTakesNoFlagASaveLinkedIntoPlaceIsDoneOnlyOnceItsStagedNameGoes) {
    struct AtTheLink {
        const char* name;
        FileMoveStepHook hook;
        const char* report;    // the save's name, the copy and the staged names after that save
        const char* setAside;  // after the copy's name in the line on the folder set aside
        const char* unable;    // after "Unable to save the game to <path>"
        size_t removedNext;    // the staged names the next start removes
    };
    const AtTheLink cases[] = {
        {"another game saves", AnotherGameSavesOnce, "another game's save, copies 1 inside:f 4, staged 0\n",
         ", and another file took its place before the save's could", ": another file took its place", 0},
        {"the save area turns read-only", filetest::TheFolderTurnsReadOnly,
         "the save's file clean, copies 1 inside:f 4, staged 1\n", "",
         ": the save's file has its name there, but the name it was written under beside it could not be removed", 1},
    };
    for (const AtTheLink& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path();
        g_anotherGameSaves = save.string();
        filetest::g_turnsReadOnly = folder.string();
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        StartFrom(run, save, whole, [&](CInstance* c) {
            fs::remove(save);
            fs::create_directory(save);
            std::ofstream(save / "inside") << "kept";
            File_SetRenameWithFlags(RefuseTheFlag);
            File_SetAfterLinkHook(k.hook);
            SetSavedValues(c);
            SaveNow(c);
            File_SetAfterLinkHook(nullptr);
            ::chmod(folder.c_str(), 0700);
            const std::string there = ReadFile(SavePath(c));
            const std::vector<fs::path> copies = DamagedCopies(c);
            const bool anotherGames = there == "[game]\r\nhearts=\"1.000000\"\r\n";
            const std::string what = anotherGames ? "another game's save" : "the save's file " + NotASavesOwn(there);
            run.harness.Report(what +
                               ", copies " + std::to_string(copies.size()) +
                               (copies.size() == 1 ? " " + Entries(copies[0]) : "") + ", staged " +
                               std::to_string(StagedNames(folder).size()));
            // The game end's save is not this test's.
            RemoveSave(c);
        });
        EXPECT_EQ(run.Run(), k.report);
        const std::string copy = CopyBeside(save);
        EXPECT_NE(run.harness.output.find("The save file " + save.string() +
                                          " is a folder, which could not be read: it is set aside as " + copy +
                                          k.setAside + "\nUnable to save the game to " + save.string() + k.unable +
                                          "\n"),
                  std::string::npos)
            << run.harness.output;
        EXPECT_EQ(run.harness.output.find("a file of its own in its place"), std::string::npos) << run.harness.output;
        run.harness.beforeFirstRoom = nullptr;
        AtFirstFrame(run, [&](CInstance*) {
            run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts) + ", staged " +
                               std::to_string(StagedNames(folder).size()));
        });
        EXPECT_EQ(run.Run(), "file hearts 5, staged 0\n");
        EXPECT_EQ(Occurrences(run.harness.output, "which a save that did not finish left, is removed"),
                  k.removedNext)
            << run.harness.output;
    }
}

// --- A save left by a start from another folder ----------------------------

// A start from the project's root put the save three folders down in the
// save area (where the game's folder lies below that root). A start from the
// game's own folder moves such a save to the area's root when none is there,
// and reads it; with a save at both places, or one reached through a link,
// each stays where it is, the game reads the root's, and the console says so.
// So also where the file system's rename takes no flag.
TEST(SaveFile, ASaveLeftByAStartFromTheProjectsRootMovesToTheAreasRoot) {
    struct Case {
        const char* name;
        bool atRoot;
        bool throughLink;
        const char* loaded;  // hearts
        const char* told;
    };
    const Case cases[] = {
        {"at the nested place alone", false, false, "file hearts 5", " is moved to %r, where the game reads it\n"},
        {"at both places", true, false, "file hearts 2",
         " is left where it is, since the save file %r is there too: the game reads that one\n"},
        {"reached through a link", false, true, "none hearts 3", " could not be moved to %r, and is left where it is\n"},
    };
    // The game moves only a save left by a start from the project's root
    // when the play script started it there, so its folder must be the
    // build folder that script uses.
    const std::string data = gametest::GeneratedDataFile();
    const std::string playFolder = "/build/release/game/data.win";
    if (data.size() < playFolder.size() || data.compare(data.size() - playFolder.size(), playFolder.size(), playFolder))
        GTEST_SKIP() << "the game's data file " << data << " lies outside build/release/game, the folder the play "
                     << "script starts the game in: only a save left below that folder is moved";
    const std::string nested = Ini({"[game]", "list=\"\"", "hearts=\"5.000000\""});
    const std::string rooted = Ini({"[game]", "list=\"\"", "hearts=\"2.000000\""});
    for (const bool refused : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (refused ? ", on a file system whose rename takes no flag" : ""));
            SaveRun run;
            FirstSave(run, run.folder + "/first");
            fs::remove(run.folder + "/first");
            const std::vector<fs::path> saves = run.Files("gamedata.sav");
            ASSERT_EQ(saves.size(), 1u);
            const fs::path root = saves[0].parent_path();
            const fs::path save = saves[0];
            if (k.atRoot)
                std::ofstream(save, std::ios::binary | std::ios::trunc) << rooted;
            else
                fs::remove(save);
            const fs::path elsewhere = run.folder + "/elsewhere";
            const fs::path nestedFolder = (k.throughLink ? elsewhere : root) / "build/release/game";
            fs::create_directories(nestedFolder);
            { std::ofstream(nestedFolder / "gamedata.sav", std::ios::binary) << nested; }
            if (k.throughLink) fs::create_directory_symlink(elsewhere / "build", root / "build");
            const fs::path left = root / "build/release/game/gamedata.sav";
            run.harness.beforeFirstRoom = [&] {
                if (refused) File_SetRenameWithFlags(RefuseTheFlag);
            };
            // The move met the stand-in where it moved the save.
            const bool moves = !k.atRoot && !k.throughLink;
            run.harness.beforeFrame = [&](int32_t frame) {
                if (frame != 0) return;
                run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts) +
                                   (refused && moves && g_flagRefused == 0 ? ", the flag never refused" : ""));
            };
            EXPECT_EQ(run.Run(), std::string(k.loaded) + "\n");
            std::string told = k.told;
            told.replace(told.find("%r"), 2, save.string());
            const std::string earlier = "The save file " + left.string() + " of a start from another folder";
            EXPECT_NE(run.harness.output.find(earlier + told), std::string::npos) << run.harness.output;
            if (k.throughLink) {
                EXPECT_EQ(ReadFile(nestedFolder / "gamedata.sav"), nested);
                EXPECT_TRUE(fs::is_symlink(root / "build"));
            } else if (k.atRoot) {
                EXPECT_EQ(ReadFile(left), nested);
            } else {
                EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
            }
        }
    }
}

}  // namespace savefiletest
