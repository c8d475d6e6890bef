// Text builders, the consoles and the event-stream file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/StringBuilder.h"
#include "engine/platform/Fatal.h"

namespace string_builder {

std::vector<std::string> g_errors;
void RecordFatal(const char* text) { g_errors.emplace_back(text); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* stem) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "_" + std::to_string(getpid());
}

class TextBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = Console_SetOutput(&m_quiet);
        Error_ResetState();
    }
    void TearDown() override {
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
    }

    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    DummyConsole m_quiet;
};

TEST_F(TextBuilderTest, AppendingThreeHundredBytesToAnEmptyBuilderAllocates451) {
    const std::string text(300, 'x');
    ScriptValue value{};
    value.SetNewString(text.c_str());
    StringBuilder sb;
    sb.AppendValue(value);
    EXPECT_EQ(sb.capacity, 451);
    EXPECT_EQ(sb.length, 300);
    EXPECT_EQ(std::string(sb.text), text);

    // The next growth is 1.5 times the old capacity when that suffices...
    sb.Append(std::string(200, 'y').c_str());
    EXPECT_EQ(sb.capacity, 676);
    // ...and 1.5 times what is needed when it does not.
    sb.Append(std::string(1000, 'z').c_str());
    EXPECT_EQ(sb.capacity, (500 + 1001) * 3 / 2);
    EXPECT_EQ(sb.length, 1500);
    EXPECT_EQ(std::strlen(sb.text), 1500u);
    EXPECT_EQ(sb.text[299], 'x');
    EXPECT_EQ(sb.text[300], 'y');
    EXPECT_EQ(sb.text[1499], 'z');
    sb.Free();
    EXPECT_EQ(sb.text, nullptr);
    EXPECT_EQ(sb.capacity, 0);
    EXPECT_EQ(sb.length, 0);
    value.Free();
}

TEST_F(TextBuilderTest, AppendValueRendersNumbersAndRefusesUndefined) {
    StringBuilder sb;
    ScriptValue v{};
    v.SetReal(3);
    sb.AppendValue(v);
    v.SetReal(2.5);
    sb.AppendValue(v);
    sb.Append("|");
    v.SetUndefined();
    sb.AppendValue(v);
    EXPECT_STREQ(sb.text, "32.50|");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "unable to add undefined to a string");
    sb.Free();
}

TEST_F(TextBuilderTest, ByteBufferGrowsByHalfOrToWhatIsNeeded) {
    ByteBuffer b;
    const uint8_t bytes[100] = {1, 2, 3};
    ByteBuffer_Append(b, bytes, 10);
    EXPECT_EQ(b.capacity, 15);  // 1.5 times the first request
    ByteBuffer_Append(b, bytes, 4);
    EXPECT_EQ(b.capacity, 15);  // still fits
    ByteBuffer_Append(b, bytes, 5);
    EXPECT_EQ(b.capacity, 22);  // 1.5 times the capacity covers 14 + 5
    ByteBuffer_Append(b, bytes, 2);
    EXPECT_EQ(b.capacity, 22);
    ByteBuffer_Append(b, bytes, 100);
    EXPECT_EQ(b.capacity, (21 + 100) * 3 / 2);
    EXPECT_EQ(b.length, 121);
    EXPECT_EQ(b.data[0], 1);
    EXPECT_EQ(b.data[21], 1);
    EXPECT_EQ(b.data[23], 3);
    b.Free();
}

TEST_F(TextBuilderTest, ErrorStreamKeepsGrowingInsteadOfCutting) {
    TErrStreamConsole stream;
    EXPECT_EQ(stream.Capacity(), 102400);
    EXPECT_STREQ(stream.Text(), "");
    const std::string line(1000, 'q');
    for (int i = 0; i < 150; ++i) stream.Output("%s%d\n", line.c_str(), i % 10);
    EXPECT_EQ(stream.Length(), 150 * 1002);
    EXPECT_GT(stream.Capacity(), 150 * 1002);
    EXPECT_EQ(std::strlen(stream.Text()), 150u * 1002u);
    EXPECT_EQ(std::string(stream.Text() + 149 * 1002, 1002), line + "9\n");
}

TEST_F(TextBuilderTest, OneErrorStreamOutputIsCutToItsFormatArea) {
    TErrStreamConsole stream;
    const std::string huge(20000, 'h');
    stream.Output("%s", huge.c_str());
    EXPECT_EQ(stream.Length(), TErrStreamConsole::kFormatArea - 1);
    stream.Append(huge.c_str());  // unformatted appends are whole
    EXPECT_EQ(stream.Length(), TErrStreamConsole::kFormatArea - 1 + 20000);
}

TEST_F(TextBuilderTest, EventRecordOfTenBytesTakesEighteen) {
    const std::string path = TempPath("evnt_direct");
    ASSERT_TRUE(EventStream_Open(path.c_str(), 0));
    EventStream_Write("Switch%s", "Room");  // 10 text bytes
    EXPECT_EQ(ReadFile(path), std::string("EVNT\x0a\x00\x00\x00SwitchRoom", 18));  // unbuffered: on file at once
    EventStream_Close();
    EXPECT_EQ(ReadFile(path).size(), 18u);
    std::remove(path.c_str());
}

TEST_F(TextBuilderTest, BufferedEventStreamFlushesWhenTheNextPieceWouldFillIt) {
    const std::string path = TempPath("evnt_buffered");
    ASSERT_TRUE(EventStream_Open(path.c_str(), 32));
    EventStream_Write("abcdefgh");  // 16 bytes buffered
    EXPECT_EQ(ReadFile(path).size(), 0u);
    EventStream_Write("12345678");  // the text piece would reach 32: the first 24 bytes go out
    EXPECT_EQ(ReadFile(path), std::string("EVNT\x08\x00\x00\x00" "abcdefghEVNT\x08\x00\x00\x00", 24));
    const std::string longText(40, 'L');
    EventStream_Write("%s", longText.c_str());  // a piece larger than the buffer goes straight out
    EventStream_Close();
    const std::string expected = std::string("EVNT\x08\x00\x00\x00" "abcdefghEVNT\x08\x00\x00\x00" "12345678", 32) +
                                 std::string("EVNT\x28\x00\x00\x00", 8) + longText;
    EXPECT_EQ(ReadFile(path), expected);
    std::remove(path.c_str());
}

TEST_F(TextBuilderTest, EventStreamCutsLongTextsAndIgnoresWritesWhenClosed) {
    EventStream_Write("nothing happens");
    EXPECT_FALSE(EventStream_IsOpen());
    const std::string path = TempPath("evnt_long");
    ASSERT_TRUE(EventStream_Open(path.c_str(), 0));
    EventStream_Write("%s", std::string(600, 'x').c_str());
    EventStream_Close();
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 8u + 511u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("EVNT\xff\x01\x00\x00", 8));
    EXPECT_FALSE(EventStream_Open("/nonexistent-dir/evnt", 0));
    std::remove(path.c_str());
}

TEST_F(TextBuilderTest, ConsoleWritesItsStreamAndAppendsToItsFile) {
    const std::string file = TempPath("console_out");
    std::remove(file.c_str());
    FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    TConsole console(false);
    console.SetStream(captured);
    console.SetFile(file.c_str());

    const uint8_t oldMode = Version2Mode;
    Version2Mode = 1;
    console.Output("a\r\nb%d\n\rc", 7);
    Version2Mode = 0;
    console.Output("raw\r\n");
    Version2Mode = oldMode;
    console.Output(nullptr);

    std::rewind(captured);
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, captured);
    std::fclose(captured);
    // Major version 2 collapses line-break pairs; older files print the text as it is.
    EXPECT_EQ(std::string(buffer, n), "a\nb7\nc" "raw\r\n");
    EXPECT_EQ(ReadFile(file), "a\r\nb7\n\rc" "raw\r\n");
    EXPECT_TRUE(console.Query(0, 0));
    std::remove(file.c_str());
}

TEST_F(TextBuilderTest, ConsolesDefaultAndRestore) {
    EXPECT_EQ(Console_Output(), &m_quiet);
    TConsole mine(true);
    tagIConsole* before = Console_SetDebug(&mine);
    EXPECT_EQ(Console_Debug(), &mine);
    EXPECT_EQ(Console_SetDebug(nullptr), &mine);
    EXPECT_EQ(Console_Debug(), before);
    EXPECT_TRUE(static_cast<TConsole*>(Console_Debug())->IsDebugConsole());
    EXPECT_TRUE(Console_Trace()->Query(1, 2));
}

}  // namespace string_builder
