// Controller mapping texts: the value grammar (signs, tildes, hats), items
// and platforms, lines of a text with comments and line-end runs, the
// hardware list's order, the printed form byte for byte, the engine's own
// rows, and mapping files from the save area or the bundle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_gamepad_mapping {

// The value cases use this as their first field. The parser takes that field as plain text, so a
// short "g" serves just as well in the other tests.
constexpr const char* kGuid = "0123456789abcdef0123456789abcdef";

// Passes the length explicitly, because the parser takes a pointer and a size and does not look
// for a terminator. Rows it accepts go onto the shared hardware list, and the count of them comes
// back.
int32_t AddMappings(const std::string& text) {
    return Gamepad_ParseMappingText(text.data(), static_cast<int32_t>(text.size()));
}

// The printed text belongs to the caller and goes back through MM_FREE, so it is copied out first.
// A null result becomes "<null>", since a std::string must not be built from a null pointer.
std::string Printed(const GamepadMapping* mapping) {
    char* text = GamepadMapping_ToString(mapping);
    std::string out = text ? text : "<null>";
    MM_FREE(text);
    return out;
}

// Walks the hardware list from its head, so the names come newest first, the reverse of the order
// in which the rows were added. The names are copied and stay usable after the list is freed.
std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) names.emplace_back(m->name);
    return names;
}

class GamepadMappingTest : public ::testing::Test {
protected:
    // Printed texts are released through the memory manager, so it is brought up before a test
    // body can ask for one.
    void SetUp() override { MemoryManager::Init(); }
    // The hardware list is global. Rows left on it would be found by the next test and would upset
    // its name lists and lookups.
    void TearDown() override { Gamepad_FreeHardwareMappings(); }

    // A mapping of the one item given; the test owns it.
    struct Parsed {
        GamepadMapping* mapping = nullptr;
        // Deleting null does nothing, so cases that give no mapping need no check. Do not copy a
        // Parsed or hold a listed mapping in one, as the same object would then be released twice.
        ~Parsed() { delete mapping; }
    };

    // Collects two streams apart: output takes complaints about a single value, and debug takes
    // complaints about a whole line.
    runnertest::ConsoleCapture console_;
};

TEST_F(GamepadMappingTest, ValuesOfEachKindWithTheirFlags) {
    struct Case {
        const char* item;
        // Kind is 0 for unset, 1 for an axis, 2 for a button and 3 for a hat. Index and mask stay
        // at -1 where they do not apply. Flags add up from 1 for plus, 2 for minus and 4 for a
        // tilde, so "-a5~" gives 2 + 4 = 6.
        int32_t element, kind, index, mask, flags;
        const char* message;  // on the normal console
    };
    // Two sorts of failure are kept apart. An unknown kind letter is reported with the whole
    // value, sign included, and the letter must be lower case. A known letter with a missing or
    // too large number leaves the element unset without a word.
    const Case kCases[] = {
        {"a:b0", 0, 2, 0, -1, 0, ""},
        {"A:b12", 0, 2, 12, -1, 0, ""},  // names in any case
        {"LeftX:a3", 16, 1, 3, -1, 0, ""},
        {"lefty:+a1", 17, 1, 1, -1, 1, ""},
        {"lefty:-a1", 17, 1, 1, -1, 2, ""},
        {"righty:a2~", 19, 1, 2, -1, 4, ""},  // tilde after one digit
        {"righty:-a5~", 19, 1, 5, -1, 6, ""},
        {"righty:a12~", 19, 1, 12, -1, 0, ""},  // after two digits it is not seen
        {"dpup:h0.1", 12, 3, 0, 1, 0, ""},
        {"dpleft:h2.8", 14, 3, 2, 8, 0, ""},
        {"back:+b7", 20, 2, 7, -1, 1, ""},
        {"guide:x3", 8, 0, -1, -1, 0, "Unable to parse gamepad mapping value - x3\n"},
        {"guide:+z3", 8, 0, -1, -1, 0, "Unable to parse gamepad mapping value - +z3\n"},
        {"guide:B3", 8, 0, -1, -1, 0, "Unable to parse gamepad mapping value - B3\n"},
        {"guide:b", 8, 0, -1, -1, 0, ""},                       // no number
        {"guide:b2147483648", 8, 0, -1, -1, 0, ""},             // past int range
        {"guide:b2147483647", 8, 2, 2147483647, -1, 0, ""},     // the largest there is
        {"guide:a99999999999999999999", 8, 0, -1, -1, 0, ""},
        {"dpup:h12.1", 12, 0, -1, -1, 0, ""},                   // hats have one digit
        {"dpup:h0", 12, 0, -1, -1, 0, ""},
        {"dpup:h0.4294967297", 12, 0, -1, -1, 0, ""},
        {"start:", 9, 0, -1, -1, 0, ""},                        // an empty value is skipped
    };
    for (const Case& c : kCases) {
        // The capture keeps adding text, and each case compares the whole of it, so the message of
        // the case before has to go first.
        console_.output.text.clear();
        Parsed p;
        // No comma follows the item, so each case also shows that the last item may end with the
        // text.
        p.mapping = Gamepad_ParseMappingString((std::string(kGuid) + ",Pad," + c.item).c_str());
        // A value that cannot be read costs only its own element. The mapping still comes back,
        // and the loop below needs it.
        ASSERT_NE(p.mapping, nullptr) << c.item;
        // Goes through all the elements and not just the expected one, so an item stored in the
        // wrong slot fails as well.
        for (int32_t e = 0; e < kGamepadElementCount; ++e) {
            const GamepadMappingValue& v = p.mapping->values[e];
            if (e != c.element) {
                EXPECT_EQ(v.kind, 0) << c.item << " element " << e;
                continue;
            }
            EXPECT_EQ(v.kind, c.kind) << c.item;
            EXPECT_EQ(v.index, c.index) << c.item;
            EXPECT_EQ(v.hatMask, c.mask) << c.item;
            // A value that failed leaves no flags behind, even when its sign was read before the
            // failure, as in "+z3".
            EXPECT_EQ(v.flags, c.kind ? c.flags : 0) << c.item;
        }
        EXPECT_EQ(console_.output.text, c.message) << c.item;
    }
}

TEST_F(GamepadMappingTest, GuidNameAndItemsSplitAtCommas) {
    struct Case {
        const char* text;
        bool mapping;
        const char* guid;
        const char* name;
        // Listed in rising order, because the check below collects the set slots by counting
        // upwards and compares the two vectors as they are.
        std::vector<int32_t> setElements;
        // Stays 0 when the line names no platform. A name that is not known, such as "amiga",
        // counts as Windows and is not refused.
        int32_t platform;
    };
    // Two commas are the least that makes a mapping: "guid,name," is one with nothing set, while
    // "guid,name only" is none. An item that ends the line early keeps what came before it, so
    // "a:b0,junk,b:b1," sets slot 0 and not slot 1.
    const Case kCases[] = {
        {"", false, "", "", {}, 0},
        {"guid only", false, "", "", {}, 0},
        {"guid,name only", false, "", "", {}, 0},
        {"guid,name,", true, "guid", "name", {}, 0},
        {",,", true, "", "", {}, 0},
        {"g,n,a:b0,b:b1", true, "g", "n", {0, 1}, 0},
        {"g,n,a:b0,wheel:b4,b:b1,", true, "g", "n", {0, 1}, 0},     // unknown names are skipped
        {"g,n,a:b0,junk,b:b1,", true, "g", "n", {0}, 0},            // an item without ':' ends the line
        {"g,n,a:b0,,b:b1,", true, "g", "n", {0}, 0},                // so does an empty item
        {"g,n,platform:Linux,x:b2", true, "g", "n", {2}, kMappingLinux},
        {"g,n,x:b2,platform:MAC OS X,", true, "g", "n", {2}, kMappingMacOSX},
        {"g,n,platform:android,", true, "g", "n", {}, kMappingAndroid},
        {"g,n,platform:windows,", true, "g", "n", {}, kMappingWindows},
        {"g,n,platform:amiga,", true, "g", "n", {}, kMappingWindows},
        {"g,n,platform:linux,platform:,", true, "g", "n", {}, kMappingLinux},  // empty value skipped
        {"g,n,Platform:LINUX,", true, "g", "n", {}, kMappingLinux},
        {"g,n,a:b0,a:b5,", true, "g", "n", {0}, 0},  // a later item for the element wins
    };
    for (const Case& c : kCases) {
        Parsed p;
        p.mapping = Gamepad_ParseMappingString(c.text);
        // Compares presence before anything is read through the pointer. The cases that expect no
        // mapping leave the loop on the next line.
        ASSERT_EQ(p.mapping != nullptr, c.mapping) << c.text;
        if (!p.mapping) continue;
        EXPECT_STREQ(p.mapping->guid, c.guid) << c.text;
        EXPECT_STREQ(p.mapping->name, c.name) << c.text;
        EXPECT_EQ(p.mapping->platform, c.platform) << c.text;
        // Parsing alone does not put a mapping on the hardware list. The flag is set when the
        // mapping is added there.
        EXPECT_FALSE(p.mapping->registered);
        std::vector<int32_t> set;
        for (int32_t e = 0; e < kGamepadElementCount; ++e) {
            if (p.mapping->values[e].kind != 0) set.push_back(e);
        }
        EXPECT_EQ(set, c.setElements) << c.text;
    }
    // The list of set slots looks the same whichever of two items for one element was kept, so the
    // index is read here: 5 from the later item, not 0.
    Parsed later;
    later.mapping = Gamepad_ParseMappingString("g,n,a:b0,a:b5,");
    EXPECT_EQ(later.mapping->values[0].index, 5);
    EXPECT_EQ(Gamepad_ParseMappingString(nullptr), nullptr);
}

TEST_F(GamepadMappingTest, TextLinesEndAtRunsOfLineEndsAndCommentsAreSkipped) {
    // Messages are compared as one exact text below, so anything written during the set-up must
    // not be in it.
    console_.debug.text.clear();
    // Lines end here in "\r\n", in a lone "\r", in a lone "\n" and in mixed runs of them. A run
    // counts as one end, so the blank lines inside it are not reported as bad mappings. The "#g9"
    // line would be a good row without its first character.
    const std::string text =
        "# first comment\r\n"
        "g1,One,a:b0,\r\n\r\n\n"
        "no mapping here\r"
        "#g9,Commented,a:b0,\n"
        "\n\r\n"
        "g2,Two,b:b1,\n"
        "bad,line\n"
        "g3,Three,x:b2,";  // the last line ends at the end of the text
    // Counts the rows added, not the lines read: the two comments and the two bad lines are left
    // out, and a bad line does not stop those after it.
    EXPECT_EQ(AddMappings(text), 3);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Three", "Two", "One"}));  // newest first
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) EXPECT_TRUE(m->registered);
    // Lines that are no mapping go to the debug console, in text order and without their line
    // ends. The comments leave no trace there.
    EXPECT_EQ(console_.debug.text,
              "Unable to parse mapping string - no mapping here\n"
              "Unable to parse mapping string - bad,line\n");
    EXPECT_EQ(console_.output.text, "");
}

TEST_F(GamepadMappingTest, TheLengthBoundsTheTextAndNothingIsNoMapping) {
    const std::string text = "g1,One,a:b0,\ng2,Two,a:b0,\n";
    // The first line has 12 characters and its line end makes 13, so the second row lies just
    // outside the given length although it is there in memory.
    EXPECT_EQ(Gamepad_ParseMappingText(text.data(), 13), 1);  // the first line only
    EXPECT_EQ(Gamepad_ParseMappingText(text.data(), 0), 0);
    EXPECT_EQ(Gamepad_ParseMappingText(text.data(), -4), 0);
    EXPECT_EQ(Gamepad_ParseMappingText(nullptr, 10), 0);
    // Line ends alone hold no line to parse. They add nothing and, as the last check shows, write
    // no message either.
    EXPECT_EQ(Gamepad_ParseMappingText("\r\n\r\n", 4), 0);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(console_.debug.text, "");
}

TEST_F(GamepadMappingTest, LookupsTakeTheNewestRowOfThisPlatformWithoutRegardToCase) {
    // Rows one and two share an identifier, so the lookup has to choose between them. The third
    // belongs to another platform and must be passed over even though its identifier matches.
    AddMappings(
        "00000000000000000000000000000001,First,a:b0,\n"
        "00000000000000000000000000000001,Second,a:b1,\n"
        "00000000000000000000000000000002,Elsewhere,platform:linux,a:b0,\n"
        "00000000000000000000000000000003,Upper,a:b0,\n");
    // The row is written with a capital A, while the lookup starts from the byte 0x0a. Finding it
    // shows that the letter case of the hex digits does not matter.
    AddMappings("0000000000000000000000000000000A,Letter,a:b0,\n");
    // Builds the 16 raw bytes that a lookup takes. Each byte stands for two hex digits of the text
    // form, so guid(1) matches 31 zeros followed by a 1.
    auto guid = [](uint8_t last) {
        std::vector<uint8_t> bytes(16, 0);
        bytes[15] = last;
        return bytes;
    };
    // Gives a missing row a printable name, so a failed lookup shows up as a plain difference
    // between two strings.
    auto name = [](const GamepadMapping* m) { return std::string(m ? m->name : "<none>"); };
    EXPECT_EQ(name(Gamepad_FindMapping(guid(1).data())), "Second");
    EXPECT_EQ(name(Gamepad_FindMapping(guid(2).data())), "<none>");
    EXPECT_EQ(name(Gamepad_FindMapping(guid(3).data())), "Upper");
    EXPECT_EQ(name(Gamepad_FindMapping(guid(0x0a).data())), "Letter");
    EXPECT_EQ(name(Gamepad_FindMapping(guid(4).data())), "<none>");
    EXPECT_EQ(Gamepad_FindMapping(nullptr), nullptr);

    // Held by a bare pointer on purpose. The list keeps this very object, as the lookup returning
    // the same address shows, and a Parsed would delete it while it is still linked.
    GamepadMapping* added = Gamepad_ParseMappingString("00000000000000000000000000000001,Third,a:b2,");
    Gamepad_AddHardwareMapping(added);
    EXPECT_TRUE(added->registered);
    EXPECT_EQ(Gamepad_FindMapping(guid(1).data()), added);
    // Adding null is accepted and changes nothing: the head is still the row added before.
    Gamepad_AddHardwareMapping(nullptr);
    EXPECT_EQ(Gamepad_HardwareMappings(), added);
}

TEST_F(GamepadMappingTest, PrintedMappingsListSetElementsInSlotOrderWithoutFlags) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // Items print in slot order whatever order they were read in, so x, a, b, y comes out as a, b,
    // x, y, and back stands last as slot 20. Platform names take one fixed spelling, and a comma
    // closes the text. Signs and tildes are dropped, so reading a printed mapping again does not
    // bring them back.
    const Case kCases[] = {
        {"8f0e1200000000000000504944564944,Acme,platform:Windows,x:b2,a:b0,b:b1,y:b3,back:b8,start:b9,"
         "dpleft:h0.8,dpdown:h0.4,dpright:h0.2,dpup:h0.1,leftshoulder:b4,lefttrigger:b5,rightshoulder:b6,"
         "righttrigger:b7,leftstick:b10,rightstick:b11,leftx:a0,lefty:a1,rightx:a3,righty:a2,",
         "8f0e1200000000000000504944564944,Acme,platform:Windows,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,"
         "rightshoulder:b6,lefttrigger:b5,righttrigger:b7,start:b9,leftstick:b10,rightstick:b11,dpup:h0.1,"
         "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a2,back:b8,"},
        {"g,Flags,lefty:+a1~,righty:-a12~,back:-b3", "g,Flags,platform:Windows,lefty:a1,righty:a12,back:b3,"},
        {"g,Nothing,", "g,Nothing,platform:Windows,"},
        {"g,Mac,platform:mac os x,a:b1", "g,Mac,platform:Mac OS X,a:b1,"},
        {"g,Droid,platform:ANDROID,", "g,Droid,platform:android,"},
        {"g,Penguin,platform:Linux,guide:b10,dpright:h3.2,", "g,Penguin,platform:linux,guide:b10,dpright:h3.2,"},
    };
    for (const Case& c : kCases) {
        Parsed p;
        p.mapping = Gamepad_ParseMappingString(c.text);
        ASSERT_NE(p.mapping, nullptr) << c.text;
        EXPECT_EQ(Printed(p.mapping), c.printed);
    }
    EXPECT_EQ(GamepadMapping_ToString(nullptr), nullptr);
}

TEST_F(GamepadMappingTest, TheEnginesOwnRowsComeInOrderAndLaterDuplicatesWin) {
    // In the order of the built-in text, repeats included: two identifiers appear twice, each
    // under a different name. A row added to or moved in that text needs the same change here, as
    // the comparison goes by position.
    const char* const kRows[][2] = {
        {"8f0e1200000000000000504944564944", "Acme"},
        {"341a3608000000000000504944564944", "Afterglow PS3 Controller"},
        {"ffff0000000000000000504944564944", "GameStop Gamepad"},
        {"6d0416c2000000000000504944564944", "Generic DirectInput Controller"},
        {"0d0f6e00000000000000504944564944", "HORIPAD 4"},
        {"6d0419c2000000000000504944564944", "Logitech F710 Gamepad"},
        {"88880803000000000000504944564944", "PS3 Controller"},
        {"4c056802000000000000504944564944", "PS3 Controller"},
        {"25090500000000000000504944564944", "PS3 DualShock"},
        {"4c05c405000000000000504944564944", "Sony DualShock 4"},
        {"4c05cc09000000000000504944564944", "Sony DualShock 4"},
        {"4c05a00b000000000000504944564944", "Sony DualShock 4 Wireless Adaptor"},
        {"6d0418c2000000000000504944564944", "Logitech RumblePad 2 USB"},
        {"36280100000000000000504944564944", "OUYA Controller"},
        {"4f0400b3000000000000504944564944", "Thrustmaster Firestorm Dual Power"},
        {"00f00300000000000000504944564944", "RetroUSB.com RetroPad"},
        {"00f0f100000000000000504944564944", "RetroUSB.com Super RetroPort"},
        {"28040140000000000000504944564944", "GamePad Pro USB"},
        {"ff113133000000000000504944564944", "SVEN X-PAD"},
        {"8f0e0300000000000000504944564944", "Piranha xtreme"},
        {"8f0e0d31000000000000504944564944", "Multilaser JS071 USB"},
        {"10080300000000000000504944564944", "PS2 USB"},
        {"79000600000000000000504944564944", "G-Shark GS-GP702"},
        {"4b12014d000000000000504944564944", "NYKO AIRFLO"},
        {"d6206dca000000000000504944564944", "PowerA Pro Ex"},
        {"a3060cff000000000000504944564944", "Saitek P2500"},
        {"4f0415b3000000000000504944564944", "Thrustmaster Dual Analog 3.2"},
        {"6f0e1e01000000000000504944564944", "Rock Candy Gamepad for PS3"},
        {"83056020000000000000504944564944", "iBuffalo USB 2-axis 8-button Gamepad"},
        {"10080100000000000000504944564944", "PS1 USB"},
        {"49190204000000000000504944564944", "Ipega PG-9023"},
        {"4f0423b3000000000000504944564944", "Dual Trigger 3-in-1"},
        {"0d0f4900000000000000504944564944", "Hatsune Miku Sho Controller"},
        {"79004318000000000000504944564944", "Mayflash GameCube Controller Adapter"},
        {"79000018000000000000504944564944", "Mayflash WiiU Pro Game Controller Adapter (DInput)"},
        {"2509e803000000000000504944564944", "Mayflash Wii Classic Controller"},
        {"300f1001000000000000504944564944", "Saitek P480 Rumble Pad"},
        {"10280900000000000000504944564944", "8Bitdo SFC30 GamePad"},
        {"63252305000000000000504944564944", "USB Vibration Joystick (BM)"},
        {"20380900000000000000504944564944", "8Bitdo NES30 PRO Wireless"},
        {"02200090000000000000504944564944", "8Bitdo NES30 PRO USB"},
        {"ff113133000000000000504944564944", "Gembird JPD-DualForce"},
        {"341a0108000000000000504944564944", "EXEQ RF USB Gamepad 8206"},
        {"c0111352000000000000504944564944", "Battalife Joystick"},
        {"100801e5000000000000504944564944", "NEXT Classic USB Game Controller"},
        {"79000600000000000000504944564944", "NGS Phantom"},
        {"7e050920000000000000504944564944", "Nintendo Switch Pro Controller"},
    };
    const std::string text = kGamepadBuiltinMappings;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(text.rfind("# Windows - DINPUT\n", 0), 0u);
    EXPECT_EQ(AddMappings(text), static_cast<int32_t>(std::size(kRows)));
    EXPECT_EQ(console_.debug.text, "");
    EXPECT_EQ(console_.output.text, "");

    std::vector<const GamepadMapping*> inOrder;
    // The list runs newest first, so putting each row in front of those already taken restores the
    // order of the text, and entry i can be held against kRows[i].
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) inOrder.insert(inOrder.begin(), m);
    // A longer list would make the loop below read past the end of kRows, so a difference in size
    // ends the test here.
    ASSERT_EQ(inOrder.size(), std::size(kRows));
    for (size_t i = 0; i < inOrder.size(); ++i) {
        EXPECT_STREQ(inOrder[i]->guid, kRows[i][0]) << i;
        EXPECT_STREQ(inOrder[i]->name, kRows[i][1]) << i;
        EXPECT_EQ(inOrder[i]->platform, kMappingWindows) << i;
        // Every row names the standard buttons, the pad and both sticks.
        for (int32_t e = 0; e < kGamepadElementCount; ++e) {
            // Slot 8 is the guide button, which not all of these controllers have, so a row may
            // leave it unset.
            if (e != 8) {
                EXPECT_NE(inOrder[i]->values[e].kind, 0) << kRows[i][1] << " element " << e;
            }
        }
    }
    // Each row says "platform:Windows" first or last.
    size_t start = text.find('\n') + 1;
    // Begins after the heading line, which is a comment and no row. The walk relies on a line end
    // after each row to find the start of the next.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // The first half holds when the platform item begins at the second comma, right behind the
        // name. The second half compares the last 17 characters, the length of
        // "platform:Windows,". The size is tested first, because the unsigned subtraction would
        // wrap for a shorter line.
        EXPECT_TRUE(line.find(",platform:Windows,") == line.find(',', line.find(',') + 1) ||
                    (line.size() >= 17 && line.compare(line.size() - 17, 17, "platform:Windows,") == 0))
            << line;
        start = end + 1;
    }

    // The same identifier as in the rows, byte by byte: 0xff 0x11 gives "ff11", and the letters
    // PIDVID give "504944564944".
    const uint8_t sven[16] = {0xff, 0x11, 0x31, 0x33, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    const uint8_t shark[16] = {0x79, 0x00, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    // Both identifiers occur twice in the text. The later row was added last, stands nearer the
    // head and is found first.
    EXPECT_STREQ(Gamepad_FindMapping(sven)->name, "Gembird JPD-DualForce");
    EXPECT_STREQ(Gamepad_FindMapping(shark)->name, "NGS Phantom");

    const uint8_t ds4[16] = {0x4c, 0x05, 0xc4, 0x05, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    // Takes one row through parsing, lookup and printing together. Its triggers are axes 3 and 4,
    // so the right stick uses axes 2 and 5.
    EXPECT_EQ(Printed(Gamepad_FindMapping(ds4)),
              "4c05c405000000000000504944564944,Sony DualShock 4,platform:Windows,a:b1,b:b2,x:b0,y:b3,"
              "leftshoulder:b4,rightshoulder:b5,lefttrigger:a3,righttrigger:a4,guide:b12,start:b9,leftstick:b10,"
              "rightstick:b11,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a2,"
              "righty:a5,back:b13,");
}

// A game folder and a save area installed as the file mapping's sources.
class GamepadMappingFileTest : public GamepadMappingTest {
protected:
    // The base goes first. Both folders exist before the sources are installed, so the engine is
    // not pointed at a path that is not there.
    void SetUp() override {
        GamepadMappingTest::SetUp();
        ASSERT_TRUE(folder_.Made());
        // The closing slash is part of the path, because file names are joined to it without a
        // separator.
        Save() = folder_.Path() + "/save/";
        Game() = folder_.Path() + "/game/";
        ASSERT_EQ(::mkdir(Save().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(Game().c_str(), 0755), 0);
        LoadSavePathSources sources;
        // These lambdas capture nothing, so they reach the paths through static functions. The
        // pointers they return hold as long as the strings are not changed, which happens only
        // here in the set-up.
        sources.gameDirectory = [] { return Game().c_str(); };
        sources.saveRoot = [] { return Save().c_str(); };
        old_ = LoadSave_SetPathSources(sources);
    }
    // Puts the earlier sources back, so that later tests do not look for files in this temporary
    // folder.
    void TearDown() override {
        LoadSave_SetPathSources(old_);
        GamepadMappingTest::TearDown();
    }
    static std::string& Save() {
        static std::string path;
        return path;
    }
    static std::string& Game() {
        static std::string path;
        return path;
    }
    // Binary mode keeps "\r\n" as written. The stream closes on return, so the bytes are in the
    // file before the engine opens it.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream f(path, std::ios::binary);
        f << bytes;
    }

    // Built before SetUp runs and destroyed after TearDown, so the folder object outlives the path
    // sources that point into it.
    filetest::TempFolder folder_{"gamepad_mapping"};
    LoadSavePathSources old_;
};

TEST_F(GamepadMappingFileTest, TheSaveAreaFileComesBeforeTheBundlesAndNoFileAddsNothing) {
    // The file is in neither place yet, which counts as no rows and not as an error.
    EXPECT_EQ(Gamepad_AddMappingsFromFile("gamecontrollerdb.txt"), 0);
    Write(Game() + "gamecontrollerdb.txt", "g1,Bundled,a:b0,\ng2,Bundled too,a:b0,\n");
    EXPECT_EQ(Gamepad_AddMappingsFromFile("gamecontrollerdb.txt"), 2);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Bundled too", "Bundled"}));
    Write(Save() + "gamecontrollerdb.txt", "# saved\r\ng3,Saved,a:b0,\r\n");
    // Both places now hold the file, and the result is 1 and not 3: the saved one is read instead
    // of the bundled one, not along with it.
    EXPECT_EQ(Gamepad_AddMappingsFromFile("gamecontrollerdb.txt"), 1);
    EXPECT_EQ(ListNames().front(), "Saved");
    EXPECT_EQ(Gamepad_AddMappingsFromFile("missing.txt"), 0);
    EXPECT_EQ(Gamepad_AddMappingsFromFile(nullptr), 0);
    Write(Game() + "empty.txt", "");
    EXPECT_EQ(Gamepad_AddMappingsFromFile("empty.txt"), 0);
    // Two bundled rows and one saved row. The missing name, the null and the empty file added
    // nothing, and the saved file did not replace rows that were already listed.
    EXPECT_EQ(ListNames().size(), 3u);
}

}  // namespace test_gamepad_mapping
