// The unzip command: archives made here with libzip, unpacked into a save
// area in a temporary folder; hostile entry names and links in the target
// path must never lead to a file outside the target folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/room/RoomSwitch.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace unzip_command {

using filetest::Exists;
using filetest::ReadFile;

struct Entry {
    std::string name;
    std::string data;
    bool symbolicLink = false;  // data is the link's target
};

// Writes a zip archive holding the entries as given (names are not cleaned).
::testing::AssertionResult MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return ::testing::AssertionFailure() << "zip_open " << error;
    for (const Entry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return ::testing::AssertionFailure() << "zip_file_add " << e.name;
        }
        if (e.symbolicLink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(archive) != 0) return ::testing::AssertionFailure() << "zip_close " << path;
    return ::testing::AssertionSuccess();
}

class UnzipTest : public savetest::SaveAreaTest {
protected:
    UnzipTest() : SaveAreaTest("unzip_cmd") {}

    // Unpacks the entries into the target folder; the names buffer's slots as strings.
    std::vector<std::string> Unzip(const std::vector<Entry>& entries, const std::string& target, int maxNames = 8,
                                   int slotSize = 64) {
        const std::string archive = dir_ + "/in.zip";
        EXPECT_TRUE(MakeZip(archive, entries));
        std::vector<char> names(static_cast<size_t>(maxNames) * static_cast<size_t>(slotSize), '\0');
        Command_Unzip(archive.c_str(), target.c_str(), maxNames, names.data(), slotSize);
        std::vector<std::string> slots;
        for (int i = 0; i < maxNames; ++i) slots.emplace_back(names.data() + static_cast<size_t>(i) * slotSize);
        return slots;
    }
};

TEST_F(UnzipTest, EntriesLandInTheTargetFolderOfTheSaveAreaAndFillTheNameSlots) {
    const std::vector<Entry> entries = {
        {"a.txt", "alpha"},
        {"empty.txt", ""},
        {"sub/dir/b.txt", "beta"},
        {"c.txt", "gamma"},
    };
    const std::vector<std::string> slots = Unzip(entries, "out", 3, 12);
    EXPECT_EQ(ReadFile(area_ + "/out/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(area_ + "/out/sub/dir/b.txt"), "beta");
    EXPECT_EQ(ReadFile(area_ + "/out/c.txt"), "gamma");
    // An empty entry writes no file but still takes its slot; names are cut to
    // the slot size less one, and entries past the maximum take none.
    EXPECT_FALSE(Exists(area_ + "/out/empty.txt"));
    EXPECT_EQ(slots, (std::vector<std::string>{"out/a.txt", "out/empty.t", "out/sub/dir"}));
    EXPECT_EQ(debug_.text, "");

    // A target given with the save area's own path is the same folder; a file
    // already there is replaced.
    const std::vector<std::string> again = Unzip({{"a.txt", "second"}}, area_ + "/out", 1, 256);
    EXPECT_EQ(ReadFile(area_ + "/out/a.txt"), "second");
    EXPECT_EQ(again[0], area_ + "/out/a.txt");
}

TEST_F(UnzipTest, HostileEntryNamesAreSkippedButKeepTheirSlots) {
    ASSERT_EQ(::mkdir(area_.c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::vector<std::string> mustNotExist;  // relative to the test folder
    };
    const Case cases[] = {
        {"../escape.txt", {"save/escape.txt", "escape.txt"}},
        {"../../escape.txt", {"escape.txt"}},
        {"sub/../../escape.txt", {"save/escape.txt", "save/out/sub"}},
        {"..", {}},
        {"/tmp/unzip_absolute_entry.txt", {"save/out/tmp"}},
        {"..\\escape.txt", {"save/escape.txt"}},
        {"C:/escape.txt", {"save/out/C:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> slots = Unzip({{c.name, "hostile"}, {"good.txt", "fine"}}, "out");
        EXPECT_EQ(slots[0], std::string("out/") + c.name);
        EXPECT_EQ(slots[1], "out/good.txt");
        EXPECT_EQ(ReadFile(area_ + "/out/good.txt"), "fine");
        for (const std::string& path : c.mustNotExist) EXPECT_FALSE(Exists(dir_ + "/" + path)) << path;
        EXPECT_FALSE(Exists("/tmp/unzip_absolute_entry.txt"));
        EXPECT_EQ(debug_.text, "");
    }

    // A symbolic-link entry is not made, so a later entry cannot write through it.
    Unzip({{"alone", "/etc/passwd", true}, {"link", dir_, true}, {"link/inside.txt", "through the link"}}, "links");
    EXPECT_FALSE(Exists(area_ + "/links/alone"));
    struct stat st;
    ASSERT_EQ(::lstat((area_ + "/links/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));  // made as a folder for the later entry
    EXPECT_EQ(ReadFile(area_ + "/links/link/inside.txt"), "through the link");
    EXPECT_FALSE(Exists(dir_ + "/inside.txt"));
}

TEST_F(UnzipTest, ALinkInTheTargetPathIsNeverFollowed) {
    const std::string outside = dir_ + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(area_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((area_ + "/out").c_str(), 0700), 0);
    std::ofstream(outside + "/victim.txt") << "untouched";
    ASSERT_EQ(::symlink(outside.c_str(), (area_ + "/out/sub").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/victim.txt").c_str(), (area_ + "/out/victim.txt").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (area_ + "/linked").c_str()), 0);

    struct Case {
        const char* target;
        const char* entry;
    };
    const Case cases[] = {
        {"out", "sub/new.txt"},       // a folder of the entry is a link
        {"out", "victim.txt"},        // the file itself is a link
        {"linked", "new.txt"},        // the target folder is a link
        {"out/sub", "new.txt"},       // the target folder runs through a link
        {"../outside", "new.txt"},    // the target folder steps out of the save area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " + " + c.entry);
        debug_.text.clear();
        Unzip({{c.entry, "hostile"}}, c.target);
        EXPECT_EQ(debug_.text, "UNZIP: Failed to write compressed file entry :o\n");
        EXPECT_FALSE(Exists(outside + "/new.txt"));
        EXPECT_EQ(ReadFile(outside + "/victim.txt"), "untouched");
    }
}

TEST_F(UnzipTest, AnArchiveThatCannotBeOpenedIsReportedAndNothingElseHappens) {
    const std::string missing = dir_ + "/missing.zip";
    const std::string notZip = dir_ + "/not.zip";
    std::ofstream(notZip) << "this is not an archive";
    for (const std::string& path : {missing, notZip}) {
        SCOPED_TRACE(path);
        debug_.text.clear();
        std::vector<char> names(64, 'x');
        names.back() = '\0';
        Command_Unzip(path.c_str(), "out", 1, names.data(), 64);
        EXPECT_EQ(debug_.text, "Unable to open " + path + " for decompression\n");
        EXPECT_EQ(names[0], 'x');
        EXPECT_FALSE(Exists(area_));
    }
}

}  // namespace unzip_command
