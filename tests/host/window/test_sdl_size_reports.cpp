// Which of the window system's size reports belong to an overtaken request:
// by the serial the server numbered a report with against the last
// request's mark, and by the sizes of the requests not answered yet; and
// which of SDL's size events are such a report, by the server's reports
// before them and the size last asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/gl/SDLSizeReports.h"

namespace test_sdl_size_reports {

struct Event {
    bool request;  // a request (mark, size), else a report (serial, size)
    uint64_t serial;
    int32_t width, height;
    bool stale = false;  // a report's verdict
};

struct Case {
    const char* name;
    std::vector<Event> events;
};

Event Ask(uint64_t mark, int32_t w, int32_t h) { return {true, mark, w, h}; }
Event Report(uint64_t serial, int32_t w, int32_t h, bool stale) { return {false, serial, w, h, stale}; }

TEST(SDLSizeReports, AReportFromBeforeTheLastRequestIsStaleAndOneFromOutsideIsNot) {
    const Case cases[] = {
        {"the answer to the only request", {Ask(10, 960, 540), Report(12, 960, 540, false)}},
        {"made before the request reached the server", {Ask(10, 960, 540), Report(9, 1920, 1080, true)}},
        {"a serial of 0 is no order", {Ask(10, 960, 540), Report(0, 960, 540, false)}},
        // Without a window manager: fullscreen, then a window asked in the
        // next frame; the fullscreen's report, made before, comes after.
        {"the fullscreen's late report",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Ask(30, 960, 540), Report(15, 1920, 1080, true),
          Report(31, 960, 540, false)}},
        // A window manager carries the earlier request out after the later
        // one reached the server: the report is numbered after both.
        {"a manager's late answer to an earlier request",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Report(25, 1920, 1080, true), Ask(30, 960, 540),
          Report(35, 960, 540, false)}},
        {"the engine's request still to come",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Report(21, 1920, 1080, true), Report(22, 1200, 700, false)}},
        {"a resize from outside after the answer",
         {Ask(10, 960, 540), Report(11, 960, 540, false), Report(40, 1200, 700, false)}},
        {"a resize from outside to an answered size",
         {Ask(10, 960, 540), Report(11, 960, 540, false), Report(40, 1200, 700, false), Report(41, 960, 540, false)}},
        // A request the window system never answers (the window had the size
        // already) leaves nothing that a later size from outside would meet.
        {"an unanswered request, then sizes from outside",
         {Ask(10, 960, 540), Ask(20, 1280, 720), Report(25, 1000, 600, false), Report(26, 960, 540, false)}},
        {"one request answered twice", {Ask(10, 960, 540), Report(12, 960, 540, false), Report(13, 960, 540, false)}},
        {"requests of one size", {Ask(10, 960, 540), Ask(20, 1920, 1080), Ask(30, 960, 540), Report(31, 960, 540, false),
                                  Report(32, 1920, 1080, false)}},
        {"a mark lower than the last keeps the last",
         {Ask(30, 960, 540), Ask(20, 640, 360), Report(25, 1920, 1080, true)}},
        // Six are kept: the two oldest of eight are forgotten, so a report of
        // one of them counts as a size from outside.
        {"more requests than kept",
         {Ask(1, 100, 100), Ask(2, 200, 200), Ask(3, 300, 300), Ask(4, 400, 400), Ask(5, 500, 500),
          Ask(6, 600, 600), Ask(7, 700, 700), Ask(8, 800, 800), Report(9, 300, 300, true),
          Report(10, 700, 700, true), Report(11, 100, 100, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDLSizeReports reports;
        for (size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            if (e.request) {
                reports.Asked(e.serial, e.width, e.height);
                continue;
            }
            EXPECT_EQ(reports.Stale(e.serial, e.width, e.height), e.stale)
                << "report " << i << ": " << e.width << "x" << e.height << " numbered " << e.serial;
        }
    }
}

TEST(SDLSizeReports, ResetForgetsTheRequests) {
    SDLSizeReports reports;
    reports.Asked(50, 1920, 1080);
    reports.Asked(60, 960, 540);
    reports.Reset();
    EXPECT_FALSE(reports.Stale(5, 1920, 1080));
}

// What the window hears, in order: a request (mark, size), that one of the
// server's events reached SDL's queue, the server's report of a size
// (serial, size), or SDL's event of a size and whether it is from before the
// last request.
struct Heard {
    enum Kind { kAsk, kServerEvent, kReport, kSizeEvent } kind;
    uint64_t serial = 0;
    int32_t width = 0, height = 0;
    bool stale = false;
};
Heard Asked(uint64_t mark, int32_t w, int32_t h) { return {Heard::kAsk, mark, w, h}; }
Heard ServerEvent() { return {Heard::kServerEvent}; }
Heard Reported(uint64_t serial, int32_t w, int32_t h) { return {Heard::kReport, serial, w, h}; }
Heard SizeEvent(int32_t w, int32_t h, bool stale) { return {Heard::kSizeEvent, 0, w, h, stale}; }

TEST(SDLSizeMarks, AnEventOfTheSizeLastAskedIsKeptAndOneAfterAStaleReportIsNot) {
    struct MarkCase {
        const char* name;
        std::vector<Heard> heard;
    };
    const MarkCase cases[] = {
        // SDL echoes a request at once; the server's report of that size
        // then makes no event of SDL's.
        {"SDL's echo of the request", {ServerEvent(), Asked(10, 640, 400), SizeEvent(640, 400, false)}},
        {"the server's answer", {ServerEvent(), Asked(10, 960, 540), Reported(12, 960, 540), SizeEvent(960, 540, false)}},
        // Fullscreen, then a window in the next frame: the fullscreen's
        // report comes after the window's echo.
        {"the fullscreen's late report",
         {ServerEvent(), Asked(10, 1280, 800), Asked(20, -1, -1), Asked(30, 640, 400), SizeEvent(640, 400, false),
          Reported(15, 1280, 800), SizeEvent(1280, 800, true), Reported(31, 640, 400), SizeEvent(640, 400, false)}},
        // A fullscreen asked at the game's size and at its display's, under one mark.
        {"both sizes of a fullscreen",
         {ServerEvent(), Asked(10, 1600, 1000), Asked(10, 1920, 1080), SizeEvent(1600, 1000, false),
          SizeEvent(1920, 1080, false)}},
        {"the echo of an earlier request",
         {ServerEvent(), Asked(10, 960, 540), Asked(20, 1280, 720), SizeEvent(960, 540, true)}},
        {"a size no report came before", {ServerEvent(), SizeEvent(1000, 600, true)}},
        {"a size the engine does not know yet", {ServerEvent(), Asked(10, -1, -1), SizeEvent(1000, 600, true)}},
        {"a resize from outside, reported",
         {ServerEvent(), Asked(10, 960, 540), Reported(11, 960, 540), SizeEvent(960, 540, false),
          Reported(40, 1200, 700), SizeEvent(1200, 700, false)}},
        {"no server event seen (off X)", {Asked(10, 960, 540), SizeEvent(1000, 600, false)}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDLSizeMarks marks;
        marks.Reset(320, 200);
        for (size_t i = 0; i < c.heard.size(); ++i) {
            const Heard& h = c.heard[i];
            switch (h.kind) {
                case Heard::kAsk: marks.Asked(h.serial, h.width, h.height); break;
                case Heard::kServerEvent: marks.ServerEventSeen(); break;
                case Heard::kReport: marks.ServerReported(h.serial, h.width, h.height); break;
                case Heard::kSizeEvent:
                    EXPECT_EQ(marks.SizeEventStale(h.width, h.height), h.stale)
                        << "event " << i << ": " << h.width << "x" << h.height;
                    break;
            }
        }
    }
}

TEST(SDLSizeMarks, AReportOfTheSizeTheServerHadIsNoNewReport) {
    SDLSizeMarks marks;
    marks.Reset(320, 200);
    EXPECT_FALSE(marks.ServerReported(5, 320, 200));
    EXPECT_TRUE(marks.ServerReported(6, 640, 400));
    EXPECT_EQ(marks.serverWidth(), 640);
    EXPECT_EQ(marks.serverHeight(), 400);
}

}  // namespace test_sdl_size_reports
