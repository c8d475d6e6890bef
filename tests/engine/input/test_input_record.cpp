// The -record / -playback file: the frame's byte layout, a recorded run
// played back, and untrusted files (cut short, text without a terminator,
// missing, a folder, empty, no recording).
#include "engine/input/InputRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/input/InputState.h"
#include "engine/system/WindowState.h"

namespace input_record {

class InputRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/input_record_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/input.rec";
        IO_Init();
        IO_Update();
    }
    void TearDown() override {
        IO_CloseRecording();
        IO_Init();
        std::remove(path_.c_str());
        ::rmdir(dir_.c_str());
    }

    std::vector<uint8_t> FileBytes() const {
        std::vector<uint8_t> bytes;
        if (std::FILE* f = std::fopen(path_.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        return bytes;
    }
    void WriteFile(const std::vector<uint8_t>& bytes) const {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string dir_;
    std::string path_;
};

uint32_t U32At(const uint8_t* p, size_t at) {
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}

// Every field at its place, little-endian, in the file's order.
TEST_F(InputRecordTest, FrameLayoutIsExact) {
    InputState s{};
    s.keyboardLastChar = 0x11223344;
    s.keyboardString[0] = 'h';
    s.keyboardString[1024] = 0x55;
    s.keyboardLastKey = 65;
    s.keyboardKey = 66;
    s.keyDown[1] = 1;
    s.keyReleased[2] = 1;
    s.keyPressed[255] = 1;
    s.mouse[0].lastButton = 3;
    s.mouse[9].lastButton = 2;
    s.mouse[1].button = 1;
    s.mouse[1].held[2] = 1;
    s.mouse[2].released[0] = 1;
    s.mouse[9].pressed[2] = 1;
    s.mouse[3].wheelUp = 1;
    s.mouse[4].wheelDown = 1;
    s.mouse[0].x = 777;  // not recorded
    s.cursorScreenX = -5;
    s.cursorScreenY = 6;
    s.lastWindowMouseX = 7;
    s.lastWindowMouseY = 8;
    uint8_t out[kInputRecordFrameBytes + 1];
    out[kInputRecordFrameBytes] = 0xAB;
    IO_EncodeRecordFrame(s, out);
    EXPECT_EQ(out[kInputRecordFrameBytes], 0xAB) << "wrote past the frame";
    struct Field {
        size_t at;
        uint32_t value;
    };
    const Field words[] = {{0, 0x11223344},  {4, 'h'},   {4 + 1024 * 4, 0x55}, {4104, 65}, {4108, 66},
                           {4880, 3},        {4916, 2},  {4924, 1},            {5070, uint32_t(-5)},
                           {5074, 6},        {5078, 7},  {5082, 8}};
    for (const Field& f : words) EXPECT_EQ(U32At(out, f.at), f.value) << f.at;
    const Field bytes[] = {{4112 + 1, 1},     {4368 + 2, 1},     {4624 + 255, 1}, {4960 + 3 + 2, 1},
                           {4990 + 6 + 0, 1}, {5020 + 27 + 2, 1}, {5050 + 3, 1},   {5060 + 4, 1}};
    int32_t ones = 0;
    for (const Field& f : bytes) EXPECT_EQ(out[f.at], f.value) << f.at;
    for (size_t i = 4112; i < 5070; ++i) ones += out[i];
    EXPECT_EQ(ones, 8 + 3 + 2 + 1) << "only the fields set are non-zero between the words";

    InputState back{};
    back.mouse[0].x = 12;
    IO_DecodeRecordFrame(out, back);
    EXPECT_EQ(back.keyboardLastChar, s.keyboardLastChar);
    EXPECT_EQ(back.keyboardString[0], 'h');
    EXPECT_EQ(back.keyboardString[1024], 0u) << "the text always ends at entry 1024";
    EXPECT_EQ(std::memcmp(back.keyDown, s.keyDown, sizeof s.keyDown), 0);
    EXPECT_EQ(back.mouse[9].pressed[2], 1);
    EXPECT_EQ(back.mouse[3].wheelUp, 1);
    EXPECT_EQ(back.mouse[0].x, 12) << "device positions are not in the record";
    EXPECT_EQ(back.lastWindowMouseY, 8);
}

struct Seen {
    bool aDown, aPressed, aReleased, leftPressed, leftHeld, leftReleased, wheelUp, wheelDown;
    int32_t key, lastChar;
    std::string text;
    bool operator==(const Seen&) const = default;
};

Seen SeeFrame() {
    return {IO_KeyIsDown(65),         IO_KeyPressed(65),        IO_KeyReleased(65),    Mouse_ButtonPressed(1, 0),
            Mouse_ButtonHeld(1, 0),   Mouse_ButtonReleased(1, 0), Mouse_WheelUp(0),    Mouse_WheelDown(0),
            IO_GetKeyboardKey(),      IO_GetLastChar(),         IO_GetKeyboardString()};
}

// What the window sends before each frame of the recorded run.
void Messages(int frame) {
    switch (frame) {
        case 0:
            Input_OnKeyDown(65, false);
            Input_OnChar('o');
            break;
        case 1:
            Input_OnMouseDown(1, 4, 4);
            Input_OnChar('k');
            Input_OnWheelUp();
            break;
        case 2:
            Input_OnKeyUp(65);
            Input_OnMouseUp(1, 4, 4);
            Input_OnWheelDown();
            break;
        default:
            break;
    }
}

TEST_F(InputRecordTest, PlaybackReproducesTheRecordedFrames) {
    constexpr int kFrames = 5;
    IO_OpenRecording(path_.c_str(), nullptr);
    ASSERT_TRUE(IO_Recording());
    std::vector<Seen> recorded;
    for (int f = 0; f < kFrames; ++f) {
        Messages(f);
        IO_Update();
        recorded.push_back(SeeFrame());
    }
    IO_CloseRecording();
    ASSERT_EQ(FileBytes().size(), size_t(kFrames) * kInputRecordFrameBytes);
    EXPECT_TRUE(recorded[0].aPressed);
    EXPECT_EQ(recorded[1].text, "ok");
    EXPECT_TRUE(recorded[1].wheelUp);
    EXPECT_TRUE(recorded[2].leftReleased);

    IO_Init();
    IO_OpenRecording(nullptr, path_.c_str());
    ASSERT_TRUE(IO_PlayingBack());
    EXPECT_FALSE(IO_Recording());
    Input_OnMouseMove(50, 60);
    for (int f = 0; f < kFrames; ++f) {
        // Live messages count for nothing during playback.
        Input_OnKeyDown(66, false);
        IO_Update();
        EXPECT_EQ(SeeFrame(), recorded[f]) << "frame " << f;
        EXPECT_FALSE(IO_KeyIsDown(66));
        EXPECT_EQ(IO_GetInputState().mouse[0].x, 0) << "the device position stays during playback";
    }
}

// A file cut inside its third frame: two frames play, then the held state stays and edges clear.
TEST_F(InputRecordTest, AFrameCutShortEndsPlayback) {
    IO_OpenRecording(path_.c_str(), nullptr);
    Input_OnKeyDown(65, false);
    IO_Update();
    Input_OnChar('x');
    IO_Update();
    Input_OnKeyUp(65);
    IO_Update();
    IO_CloseRecording();
    std::vector<uint8_t> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 3u * kInputRecordFrameBytes);
    bytes.resize(2 * kInputRecordFrameBytes + 100);
    WriteFile(bytes);

    IO_Init();
    IO_OpenRecording(nullptr, path_.c_str());
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(65));
    IO_Update();
    EXPECT_TRUE(IO_KeyIsDown(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "x");
    for (int i = 0; i < 2; ++i) {
        IO_Update();
        EXPECT_TRUE(IO_KeyIsDown(65)) << "the cut frame's release is never applied";
        EXPECT_FALSE(IO_KeyReleased(65));
        EXPECT_STREQ(IO_GetKeyboardString(), "x");
    }
}

// The pointer the scripts read while playing back is the recorded window
// position, frame for frame, whatever the window says; the window answers
// again once the playback is closed.
TEST_F(InputRecordTest, PlaybackAnswersTheRecordedWindowPointer) {
    IO_OpenRecording(path_.c_str(), nullptr);
    const int32_t moves[3][2] = {{10, 20}, {30, 40}, {55, 66}};
    for (const auto& m : moves) {
        Input_OnMouseMove(m[0], m[1]);
        IO_Update();
    }
    IO_CloseRecording();

    IO_Init();
    IO_OpenRecording(nullptr, path_.c_str());
    for (const auto& m : moves) {
        Input_OnMouseMove(900, 900);  // live messages count for nothing
        IO_Update();
        EXPECT_EQ(Window_GetMouseX(), m[0]);
        EXPECT_EQ(Window_GetMouseY(), m[1]);
    }
    // Past the file's end the last frame read stays.
    IO_Update();
    EXPECT_EQ(Window_GetMouseX(), 55);
    IO_CloseRecording();
    // No window here: the pointer is unknown, read as 0.
    EXPECT_EQ(Window_GetMouseX(), 0);
    EXPECT_EQ(Window_GetMouseY(), 0);
}

TEST_F(InputRecordTest, ATextWithoutTerminatorIsCutAt1024AndRecounted) {
    InputState s{};
    for (uint32_t& c : s.keyboardString) c = 'a';
    std::vector<uint8_t> frame(kInputRecordFrameBytes);
    IO_EncodeRecordFrame(s, frame.data());
    WriteFile(frame);
    IO_OpenRecording(nullptr, path_.c_str());
    IO_Update();
    EXPECT_EQ(IO_GetKeyboardStringCount(), 1024);
    EXPECT_EQ(std::strlen(IO_GetKeyboardString()), 1024u);
}

// The console's lines, as a player running the game from a terminal reads them.
class LinesConsole final : public tagIConsole {
public:
    std::string text;
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char line[1024];
        std::vsnprintf(line, sizeof line, fmt, args);
        text += line;
    }
};

// A record file that cannot be made and a playback file that holds no
// recording (missing, a folder, empty, or less than a frame) each say so on
// the console and switch nothing: live input and the window's pointer work.
TEST_F(InputRecordTest, FilesThatCannotBeUsedSaySoAndSwitchNothing) {
    LinesConsole console;
    tagIConsole* old = Console_SetOutput(&console);
    const std::string missing = dir_ + "/no/such/file";
    IO_OpenRecording(missing.c_str(), nullptr);
    EXPECT_FALSE(IO_Recording());
    EXPECT_EQ(console.text, "-record: unable to record input to \"" + missing + "\": No such file or directory\n");
    Input_OnKeyDown(65, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyIsDown(65));
    Input_OnKeyUp(65);
    IO_Update();

    const std::string folder = dir_ + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string path;
        std::vector<uint8_t> bytes;  // written to the path unless it is missing or the folder
        const char* reason;
    };
    const Case cases[] = {
        {"missing", missing, {}, "No such file or directory"},
        {"a folder", folder, {}, "it is not a file"},
        {"empty", path_, {}, "it is empty"},
        {"less than a frame", path_, std::vector<uint8_t>(kInputRecordFrameBytes - 1, 0x5a),
         "it is not a recording (it holds no whole frame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path == path_) WriteFile(c.bytes);
        console.text.clear();
        IO_Init();
        IO_Update();
        IO_OpenRecording(nullptr, c.path.c_str());
        EXPECT_FALSE(IO_PlayingBack());
        EXPECT_EQ(console.text, "-playback: unable to play back input from \"" + c.path + "\": " + c.reason + "\n");
        Input_OnKeyDown(65, false);
        IO_Update();
        EXPECT_TRUE(IO_KeyIsDown(65));
        Input_OnKeyUp(65);
        IO_Update();
        // The pointer is the window's (none here: 0), not a recording's.
        Input_OnMouseMove(12, 34);
        IO_Update();
        EXPECT_EQ(Window_GetMouseX(), 0);
    }
    ::rmdir(folder.c_str());
    // Both names: playback wins and recording stays off.
    std::vector<uint8_t> frame(kInputRecordFrameBytes, 0);
    WriteFile(frame);
    console.text.clear();
    IO_OpenRecording(missing.c_str(), path_.c_str());
    EXPECT_TRUE(IO_PlayingBack());
    EXPECT_FALSE(IO_Recording());
    EXPECT_EQ(console.text, "");
    Console_SetOutput(old);
}

}  // namespace input_record
