// The "sounds" and "audioGroups" sections of a JSON description: data read
// from files beside the description, the defaults taken from the file names,
// group references in either section order, and the messages for sections
// that are wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonSounds.h"
#include "tools/datafile/WriteSounds.h"

namespace description_json_sounds {

// Parses small JSON descriptions against a temporary folder and checks what comes of them: the
// AudioDesc records, the layout computed from those, the written chunks and group files, or the
// error text. The fixture registers the two sections before a test and unregisters them after it,
// so the parser's shared section table is left as it was found. Parse turns the outcome into a
// string, empty on success, which the tests compare directly. Group names stay unresolved through
// parsing; the layout and the write turn them into numbers.
const std::vector<uint8_t> kWav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
const std::vector<uint8_t> kOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};

class SoundsJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        DescriptionJsonSounds_Register();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/sounds_json_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // An ofstream creates no directories, so snd has to exist before Put writes into it.
        std::filesystem::create_directory(folder + "/snd");
        // The RIFF size field of 4 counts just the WAVE tag after it: a header without any chunk.
        Put("snd/click.wav", kWav);
        Put("theme.ogg", kOgg);
    }
    void TearDown() override {
        DescriptionJsonSounds_Unregister();
        std::filesystem::remove_all(folder);
    }
    // The name is relative to the temporary folder. Binary mode keeps the bytes as given, because
    // the tests compare them one for one.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string Parse(const std::string& json, GameDescription* d) {
        std::string error;
        // The folder is the base for every "file" value, so "snd/click.wav" is found wherever
        // mkdtemp put it.
        return DescriptionJson_Parse(json, folder, d, &error) ? "" : error;
    }
    std::string folder;
};

TEST_F(SoundsJsonTest, SoundsTakeTheirDataAndNamesFromFiles) {
    GameDescription d;
    // The checks go by position: entry 1 (null) and entry 4 ("absent") are two spellings of an
    // empty slot, and both still take an index.
    ASSERT_EQ(Parse(R"({"sounds": [
        {"name": "snd_click", "file": "snd/click.wav", "volume": 0.5, "pan": -1, "effects": 2},
        null,
        {"name": "mus_theme", "kind": 102, "file": "theme.ogg", "fileName": "Theme.OGG", "group": "music"},
        {"name": "mus_stream", "kind": 100, "fileName": "stream.ogg", "group": 1},
        {"absent": true},
        {"name": "shared", "audioIndex": 0, "extension": ".raw", "group": null}],
      "audioGroups": [{"name": "audiogroup_default"}, {"name": "music"}, null, {}]})",
                    &d),
              "");
    const AudioDesc* a = DescriptionAudio_Find(d);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->sounds.size(), 6u);
    const SoundDesc& click = a->sounds[0];
    EXPECT_EQ(click.name, "snd_click");
    EXPECT_EQ(click.data, kWav);
    EXPECT_EQ(click.fileName, "click.wav");   // the last part of "file"
    EXPECT_EQ(click.extension, ".wav");
    EXPECT_EQ(click.volume, 0.5f);
    EXPECT_EQ(click.pan, -1.0f);
    EXPECT_EQ(click.effects, 2);
    EXPECT_TRUE(a->sounds[1].absent);
    EXPECT_EQ(a->sounds[2].data, kOgg);
    // A given fileName wins over the one taken from "file", and its case is kept: Theme.OGG gives
    // the extension .OGG although the file on disk is theme.ogg.
    EXPECT_EQ(a->sounds[2].fileName, "Theme.OGG");
    EXPECT_EQ(a->sounds[2].extension, ".OGG");
    EXPECT_EQ(a->sounds[3].extension, ".ogg");
    EXPECT_TRUE(a->sounds[3].data.empty());
    EXPECT_TRUE(a->sounds[4].absent);
    // An explicit extension stands without a file name to take it from, and none is made up for
    // fileName.
    EXPECT_EQ(a->sounds[5].extension, ".raw");
    EXPECT_EQ(a->sounds[5].fileName, "");
    ASSERT_EQ(a->groups.size(), 4u);
    EXPECT_EQ(a->groups[1].name, "music");
    // A null group and an empty object both load as a group without a name, and both keep their
    // place in the list.
    EXPECT_FALSE(a->groups[2].name.has_value());
    EXPECT_FALSE(a->groups[3].name.has_value());

    AudioLayout layout;
    std::string error;
    ASSERT_TRUE(AudioDesc_Layout(*a, &layout, &error)) << error;
    // Each pair is a group and an index within it. The theme is first in group 1, the stream takes
    // {1, 1} although it has no data, the last sound shares {0, 0} through audioIndex 0, and
    // absent sounds get -1 twice.
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {-1, -1}, {1, 0}, {1, 1}, {-1, -1}, {0, 0}};
    ASSERT_EQ(layout.sounds.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(layout.sounds[i], expected[i]) << i;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteGameDataBytes(d, &bytes, &error)) << error;
    EXPECT_NE(dftest::ChunkData(bytes, "SOND"), 0u);
    EXPECT_NE(dftest::ChunkData(bytes, "AGRP"), 0u);
    EXPECT_NE(dftest::ChunkData(bytes, "AUDO"), 0u);
}

TEST_F(SoundsJsonTest, GroupsNamedBeforeTheirSectionAreFoundAndWrittenBesideTheFile) {
    GameDescription d;
    ASSERT_EQ(Parse(R"({"sounds": [{"name": "mus_theme", "kind": 103, "file": "theme.ogg", "group": "music"}],
                        "audioGroups": [{"name": "audiogroup_default"}, {"name": "music"}]})",
                    &d),
              "");
    std::string error;
    ASSERT_TRUE(WriteAudioGroupFiles(d, folder, &error)) << error;
    std::vector<uint8_t> file;
    ASSERT_TRUE(DataWriter_ReadFile(folder + "/audiogroup1.dat", &file));
    // "music" is entry 1 of audioGroups, hence audiogroup1.dat, and the theme is the single sound
    // in it.
    EXPECT_EQ(file, WriteAudioGroupFile({kOgg}));
}

TEST_F(SoundsJsonTest, WrongSectionsAreReportedWithTheirPlace) {
    // The messages are fragments looked for anywhere in the error. An entry's number counts null
    // entries too, so missing.wav is reported at sounds[1], and 4294967296 is 2 to the power 32,
    // one more than 32 bits can hold.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sounds": {}})", "sounds must be an array"},
        {R"({"audioGroups": 3})", "audioGroups must be an array"},
        {R"({"sounds": [{"kind": 0}]})", "sounds[0].name is required"},
        {R"({"sounds": [{"name": ""}]})", "sounds[0].name must not be empty"},
        {R"({"sounds": [{"name": "s", "colour": 1}]})", "sounds[0].colour is not a known field"},
        {R"({"sounds": [{"name": "s", "absent": 1}]})", "sounds[0].absent must be true or false"},
        {R"({"sounds": [{"name": "s", "kind": 1.5}]})", "sounds[0].kind must be an integer"},
        {R"({"sounds": [{"name": "s", "effects": 4294967296}]})", "sounds[0].effects is out of range"},
        {R"({"sounds": [{"name": "s", "volume": "loud"}]})", "sounds[0].volume must be a number"},
        {R"({"sounds": [{"name": "s", "group": 1.5}]})", "sounds[0].group must be a group name, a group number or null"},
        {R"({"sounds": [{"name": "s", "fileName": 3}]})", "sounds[0].fileName must be a string"},
        {R"({"sounds": [null, {"name": "s", "file": "missing.wav"}]})", "sounds[1].file cannot be read"},
        {R"({"sounds": [{"name": "s", "file": "theme.ogg"}]})", "is not a WAV image"},
        {R"({"sounds": [{"name": "s", "kind": 102, "file": "snd/click.wav"}]})", "is not Ogg Vorbis data"},
        {R"({"sounds": [{"name": "s", "kind": 100, "file": "theme.ogg"}]})",
         "sounds[0].file is not taken by a file stream (kind 100)"},
        {R"({"sounds": [{"name": "s", "file": "snd/click.wav", "audioIndex": 2}]})",
         "sounds[0].file and audioIndex exclude each other"},
        {R"({"audioGroups": [{"name": 4}]})", "audioGroups[0].name must be a string"},
        {R"({"audioGroups": [{"label": "x"}]})", "audioGroups[0].label is not a known field"},
    };
    for (const auto& [json, message] : cases) {
        GameDescription d;
        // A description that parses by mistake returns "", which contains no message, so the case
        // fails then as well.
        const std::string error = Parse(json, &d);
        EXPECT_NE(error.find(message), std::string::npos) << json << " -> " << error;
    }
}

TEST_F(SoundsJsonTest, AnUnknownGroupNameFailsTheWrite) {
    GameDescription d;
    // Parsing accepts the unknown name, since the groups may stand after the sounds; the write is
    // where it has to be found.
    ASSERT_EQ(Parse(R"({"audioGroups": [{"name": "audiogroup_default"}],
                        "sounds": [{"name": "s", "group": "nowhere"}]})",
                    &d),
              "");
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &error));
    EXPECT_NE(error.find("sound \"s\": unknown audio group \"nowhere\""), std::string::npos) << error;
}

}  // namespace description_json_sounds
