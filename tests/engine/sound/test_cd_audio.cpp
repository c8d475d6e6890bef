// CD audio over a scripted media back-end: the commands each operation sends
// and what it makes of the replies; and the answers without a disc.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/sound/CdAudio.h"

namespace cdaudiotest {

// The scripted device: a reply per command, and every command sent.
std::map<std::string, std::string> g_replies;
// Kept in sending order, opens and presence checks included; tests clear it just before the step
// they examine.
std::vector<std::string> g_sent;

// Records the command before looking up its reply; a command without a scripted reply answers with
// empty text. strncpy adds no terminator when the text fills the space, so the last byte is set by
// hand, and size must be at least 1.
void Send(const char* command, char* reply, int32_t size) {
    g_sent.emplace_back(command);
    const auto it = g_replies.find(command);
    const std::string text = it == g_replies.end() ? "" : it->second;
    std::strncpy(reply, text.c_str(), static_cast<size_t>(size) - 1);
    reply[size - 1] = '\0';
}

// Every test starts with an empty script and so without a disc, until it calls Disc. TearDown
// removes the back-end so later tests do not reach Send.
class CdAudio : public ::testing::Test {
protected:
    void SetUp() override {
        g_replies.clear();
        g_sent.clear();
        const CdMediaBackend backend{Send};
        CD_SetBackend(&backend);
    }
    void TearDown() override { CD_SetBackend(nullptr); }

    // A disc of `tracks` tracks, the drive in `mode`.
    static void Disc(int tracks, const char* mode = "stopped") {
        // Replies are found by the exact command text, so a changed word or an added "wait" in a
        // command misses its entry.
        g_replies["status cdaudio media present"] = "true";
        g_replies["status cdaudio number of tracks"] = std::to_string(tracks);
        g_replies["status cdaudio mode"] = mode;
    }
    // The commands sent that are neither opens nor presence checks.
    static std::vector<std::string> Actions() {
        // Keeps the order of the rest, so tests can compare whole sequences without the
        // housekeeping around each operation.
        std::vector<std::string> out;
        for (const std::string& c : g_sent)
            if (c != "open cdaudio" && c != "status cdaudio media present") out.push_back(c);
        return out;
    }
};

TEST_F(CdAudio, PlayTracksWithTheEndExclusive) {
    // In this time format "to 4" stops where track 4 begins, so tracks 2 to 3 play in full. When
    // the last track is the disc's last or beyond, "to" is left out and play runs to the end. A
    // first track of 0 becomes 1. A reversed range stops after setting the time format.
    const struct {
        int first, last;
        std::vector<std::string> sent;
    } cases[] = {
        {0, 99, {"set cdaudio time format tmsf wait", "status cdaudio number of tracks", "play cdaudio from 1"}},
        {2, 3, {"set cdaudio time format tmsf wait", "status cdaudio number of tracks", "play cdaudio from 2 to 4"}},
        {12, 12, {"set cdaudio time format tmsf wait", "status cdaudio number of tracks", "play cdaudio from 12"}},
        {5, 4, {"set cdaudio time format tmsf wait"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        Disc(12);
        g_sent.clear();
        CD_Play(c.first, c.last);
        EXPECT_EQ(Actions(), c.sent);
    }
}

TEST_F(CdAudio, TrackPositionReadsMinutesAndSecondsOfTheReply) {
    Disc(12);
    // The fields are track, minutes, seconds and frames. "02:03:45:10" is track 2 at 225000 ms,
    // with the frames ignored. A missing field counts as 0, and "07:10" is still track 7 at 600000
    // ms.
    const struct {
        const char* reply;
        int32_t position;
        int32_t track;
    } cases[] = {
        {"02:03:45:10", 3 * 60000 + 45 * 1000, 2},
        {"07:10", 10 * 60000, 7},   // no seconds field
        {"4", 0, 0},                 // a field too short to read
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        g_replies["status cdaudio position"] = c.reply;
        EXPECT_EQ(CD_TrackPosition(), c.position);
        EXPECT_EQ(CD_Track(), c.track);
    }
}

TEST_F(CdAudio, SetTrackPositionBuildsTrackMinutesSeconds) {
    Disc(12, "playing");
    g_replies["status cdaudio position"] = "04:01:00:00";
    g_sent.clear();
    // 125000 ms is 2 minutes 5 seconds. The track comes from the position reply, "04", and the
    // numbers are sent without leading zeros.
    CD_SetTrackPosition(125000);
    const std::vector<std::string> actions = Actions();
    ASSERT_FALSE(actions.empty());
    // The move is the last command but one, because the time format is set back after it.
    EXPECT_EQ(actions[actions.size() - 2], "play cdaudio from 4:2:5");
    EXPECT_EQ(actions.back(), "set cdaudio time format tmsf");
    // Not playing: a seek instead.
    g_replies["status cdaudio mode"] = "stopped";
    // The drive's mode alone picks the command: a playing drive goes on playing from the new
    // place, a stopped one only seeks.
    g_sent.clear();
    CD_SetTrackPosition(125000);
    EXPECT_EQ(Actions()[Actions().size() - 2], "seek cdaudio to 4:2:5");
    // Milliseconds from the start of the disc.
    g_sent.clear();
    // The time format must change first, or 9000 would not be read as milliseconds. The track is
    // not asked for, as the position counts from the start of the disc.
    CD_SetPosition(9000);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"set cdaudio time format milliseconds wait", "status cdaudio mode",
                                                   "seek cdaudio to 9000", "set cdaudio time format tmsf"}));
}

TEST_F(CdAudio, QueriesOfADisc) {
    Disc(12, "paused");
    g_replies["status cdaudio length wait"] = "3600000";
    g_replies["status cdaudio length track 3"] = "245000x";
    // No colons here: CD_Position reads the reply as one number of milliseconds, while
    // CD_TrackPosition splits the same command's reply into fields.
    g_replies["status cdaudio position"] = "61500";
    EXPECT_TRUE(CD_IsPresent());
    EXPECT_EQ(CD_NumberOfTracks(), 12);
    EXPECT_EQ(CD_Length(), 3600000);
    EXPECT_EQ(CD_TrackLength(3), 245000);  // leading digits only
    // Tracks count from 1 to the number on the disc, so 0 and 13 fall just outside a disc of 12.
    EXPECT_EQ(CD_TrackLength(0), 0);
    EXPECT_EQ(CD_TrackLength(13), 0);
    EXPECT_EQ(CD_Position(), 61500);
    EXPECT_TRUE(CD_IsPaused());
    EXPECT_FALSE(CD_IsPlaying());
    g_replies["status cdaudio mode"] = "stopped";
    // A stopped drive counts as paused too, so CD_IsPaused does not tell the two apart.
    EXPECT_TRUE(CD_IsPaused());
    g_replies["status cdaudio mode"] = "playing";
    EXPECT_TRUE(CD_IsPlaying());
    // Each query leaves the time format as tmsf.
    g_sent.clear();
    // CD_Length works in milliseconds; the track-based calls depend on tmsf being back in place
    // afterwards.
    CD_Length();
    EXPECT_EQ(g_sent.back(), "set cdaudio time format tmsf wait");
}

TEST_F(CdAudio, ActionsOfADisc) {
    Disc(5);
    const struct {
        void (*action)();
        const char* command;
    } cases[] = {{CD_Pause, "pause cdaudio"}, {CD_Resume, "play cdaudio"}, {CD_Stop, "stop cdaudio"}};
    for (const auto& c : cases) {
        g_sent.clear();
        c.action();
        // Each action sends exactly one command once the disc is found.
        EXPECT_EQ(Actions(), std::vector<std::string>{c.command});
    }
    g_sent.clear();
    CD_Init();
    // Compares g_sent itself, since Actions would hide the open. The close comes first, and no
    // presence check is sent.
    EXPECT_EQ(g_sent, (std::vector<std::string>{"close cdaudio", "open cdaudio"}));
    g_sent.clear();
    CD_OpenDoor();
    CD_CloseDoor();
    // Each door call opens the device for itself and asks for no disc.
    EXPECT_EQ(g_sent, (std::vector<std::string>{"open cdaudio", "set cdaudio door open", "open cdaudio",
                                                "set cdaudio door closed"}));
}

TEST_F(CdAudio, WithoutADiscQueriesAreZeroAndActionsSendNothing) {
    // The order matters: the first pass needs the back-end from SetUp, which the second removes.
    // No disc is scripted, so the presence check gets no "true".
    for (bool backend : {true, false}) {
        SCOPED_TRACE(backend ? "device without a disc" : "no back-end");
        if (!backend) CD_SetBackend(nullptr);
        g_sent.clear();
        EXPECT_FALSE(CD_IsPresent());
        EXPECT_EQ(CD_Length(), 0);
        EXPECT_FALSE(CD_IsPaused());
        EXPECT_FALSE(CD_IsPlaying());
        EXPECT_EQ(CD_NumberOfTracks(), 0);
        EXPECT_EQ(CD_Track(), 0);
        EXPECT_EQ(CD_Position(), 0);
        EXPECT_EQ(CD_TrackPosition(), 0);
        EXPECT_EQ(CD_TrackLength(1), 0);
        CD_Play(1, 3);
        CD_Pause();
        CD_Resume();
        CD_Stop();
        CD_SetPosition(1000);
        CD_SetTrackPosition(1000);
        // Opens and status queries are allowed here; only commands that would move or halt the
        // drive are ruled out.
        for (const std::string& c : g_sent) {
            EXPECT_EQ(c.find("play"), std::string::npos) << c;
            EXPECT_EQ(c.find("seek"), std::string::npos) << c;
            EXPECT_EQ(c.find("stop"), std::string::npos) << c;
            EXPECT_EQ(c.find("pause"), std::string::npos) << c;
        }
    }
    // The loop ends with no back-end set. The reply must still be a real, empty string, as
    // EXPECT_STREQ would fail on a null pointer.
    EXPECT_STREQ(MCI_Command("status cdaudio mode"), "");
}

}  // namespace cdaudiotest
