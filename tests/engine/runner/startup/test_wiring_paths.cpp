// Paths through the real start-up: an instance starts a path of the data file
// in its Create event and follows it in the motion phase until the End of
// Path event.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cctype>
#include <cmath>

#include "engine/object/Instance.h"
#include "engine/object/InstanceMotion.h"

namespace wiring_paths {

constexpr int32_t kOtherEndOfPath = 8;

// Both paths run straight and open from (10, 20) to (138, 20): 128 pixels.
// "pt_slow" asks for half speed at each point.
struct PathCase {
    const char* label;
    const char* path;
    float placeX, placeY;
    float speed, scale;
    bool relative;
    int stepsToEnd;        // Step events run before End of Path fires
    float midX, midY;      // where the instance stands at the fifth Step
    float endX, endY;      // where it stands at End of Path
};

const PathCase kCases[] = {
    // Absolute: the path starts where its first point is, whatever the placement.
    {"absolute", "pt_line", 0, 0, 16, 1, false, 8, 74, 20, 138, 20},
    {"absolute backwards", "pt_line", 0, 0, -16, 1, false, 8, 74, 20, 10, 20},
    // Relative: the path's first point is put on the instance.
    {"relative", "pt_line", 50, 60, 16, 1, true, 8, 114, 60, 178, 60},
    {"relative at scale 2", "pt_line", 50, 60, 16, 2, true, 16, 114, 60, 306, 60},
    {"point speeds of one half", "pt_slow", 50, 60, 16, 1, true, 16, 82, 60, 178, 60},
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

struct Seen {
    int steps = 0;
    int endEvents = 0;
    int stepsAtEnd = -1;
    float midX = NAN, midY = NAN;
    float endX = NAN, endY = NAN;
    int32_t pathIndexAtEnd = -2;
    int32_t pathIndexAfter = -2;
};

const PathCase* g_case = nullptr;
int32_t g_pathIndex = -1;
Seen g_seen;

void StartOnCreate(CInstance* self, CInstance*) {
    self->StartPath(g_pathIndex, g_case->speed, g_case->scale, 0.0f, g_case->relative, kPathEndStop);
}

void CountSteps(CInstance* self, CInstance*) {
    ++g_seen.steps;
    if (g_seen.steps == 5) {
        g_seen.midX = self->x;
        g_seen.midY = self->y;
    }
    // A few steps past the end show that the event fires once and the path stays stopped.
    if (g_seen.steps == g_case->stepsToEnd + 4) {
        g_seen.pathIndexAfter = self->pathTimeline ? self->pathTimeline->path_index : -2;
        rungame::EndGame(0);
    }
}

void RecordEndOfPath(CInstance* self, CInstance*) {
    if (g_seen.endEvents++ > 0) return;
    g_seen.stepsAtEnd = g_seen.steps;
    g_seen.endX = self->x;
    g_seen.endY = self->y;
    g_seen.pathIndexAtEnd = self->pathTimeline ? self->pathTimeline->path_index : -2;
}

class PathWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<PathCase> {
protected:
    void AddPath(const std::string& name, float pointSpeed) {
        PathDesc path;
        path.name = name;
        path.kind = 0;
        path.closed = false;
        path.points = {{10, 20, pointSpeed}, {138, 20, pointSpeed}};
        resources.paths.push_back(path);
    }
};

TEST_P(PathWiring, AnInstanceFollowsAPathOfTheDataFileToItsEnd) {
    const PathCase& c = GetParam();
    g_case = &c;
    g_seen = Seen{};
    AddPath("pt_line", 100);
    AddPath("pt_slow", 50);
    g_pathIndex = IndexOf(resources.paths, c.path);
    AddObject("o_walker", {{kEventCreate, 0, StartOnCreate},
                           {kEventStep, 0, CountSteps},
                           {kEventOther, kOtherEndOfPath, RecordEndOfPath}});
    Place(AddRoom("r_path"), "o_walker", static_cast<int32_t>(c.placeX), static_cast<int32_t>(c.placeY));

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.endEvents, 1);
    EXPECT_EQ(g_seen.stepsAtEnd, c.stepsToEnd);
    EXPECT_FLOAT_EQ(g_seen.midX, c.midX);
    EXPECT_FLOAT_EQ(g_seen.midY, c.midY);
    EXPECT_FLOAT_EQ(g_seen.endX, c.endX);
    EXPECT_FLOAT_EQ(g_seen.endY, c.endY);
    // A stopping end action leaves the path already when the event runs.
    EXPECT_EQ(g_seen.pathIndexAtEnd, -1);
    EXPECT_EQ(g_seen.pathIndexAfter, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathWiring, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// A path index that names no path, or a path without length, is not started.
void StartMissingPaths(CInstance* self, CInstance*) {
    self->StartPath(g_pathIndex, 4.0f, 1.0f, 0.0f, true, kPathEndStop);
    g_seen.pathIndexAtEnd = self->pathTimeline ? self->pathTimeline->path_index : -2;
    self->StartPath(77, 4.0f, 1.0f, 0.0f, true, kPathEndStop);
    g_seen.pathIndexAfter = self->pathTimeline ? self->pathTimeline->path_index : -2;
    g_seen.midX = self->x;
    rungame::EndGame(0);
}

class PathWiringEdges : public rungame::RunnerGameTest {};

TEST_F(PathWiringEdges, APathWithoutLengthOrAnUnknownIndexIsNotStarted) {
    g_seen = Seen{};
    PathDesc point;
    point.name = "pt_point";
    point.closed = false;
    point.points = {{5, 5, 100}};
    resources.paths.push_back(point);
    g_pathIndex = 0;
    AddObject("o_walker", {{kEventCreate, 0, StartMissingPaths}});
    Place(AddRoom("r_path"), "o_walker", 30, 40);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.pathIndexAtEnd, -1);
    EXPECT_EQ(g_seen.pathIndexAfter, -1);
    EXPECT_FLOAT_EQ(g_seen.midX, 30.0f);
}

}  // namespace wiring_paths
