// draw_highscore on the text tests' page font: ten rows a tenth of the
// height apart, each name at the left edge and its value ending at the right.
#include <gtest/gtest.h>

#include "engine/builtins/HighScore.h"
#include "engine/input/InteractionBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/font/TextTestSupport.h"

namespace high_score_draw {

class HighScoreDraw : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        Function_FreeTable();
        Function_Interaction_Init();
        HighScore_ReplaceBuiltins();
        HighScore_Init();
    }
    void TearDown() override {
        HighScore_Shutdown();
        Function_FreeTable();
        TextTest::TearDown();
    }
    void Do(const char* name, const std::vector<builtincall::Arg>& args) { builtincall::Call(name, args).Free(); }
};

TEST_F(HighScoreDraw, RowsStepDownWithNamesLeftAndValuesEndingAtTheRight) {
    Do("highscore_set_strings", {"Top", "no", "bye"});
    Do("highscore_clear", {});
    Do("highscore_add", {"ab", 77});
    Do("draw_highscore", {10, 5, 200, 109});  // a step of 10 (104 / 10, cut)
    const std::vector<texttest::Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 4u + 9u * 3u);
    // Place 1: "ab", then "77" (12 wide) ending at 200.
    EXPECT_FLOAT_EQ(quads[0].left, 10);
    EXPECT_FLOAT_EQ(quads[1].left, 16);
    EXPECT_FLOAT_EQ(quads[2].left, 188);
    EXPECT_FLOAT_EQ(quads[3].left, 194);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(quads[size_t(i)].top, 5) << i;
    // Places 2 to 10: "no" and "0" (6 wide), each row 10 lower.
    for (int place = 2; place <= 10; ++place) {
        const size_t at = 4 + size_t(place - 2) * 3;
        SCOPED_TRACE(place);
        EXPECT_FLOAT_EQ(quads[at].left, 10);
        EXPECT_FLOAT_EQ(quads[at + 2].left, 194);
        EXPECT_FLOAT_EQ(quads[at].top, float(5 + (place - 1) * 10));
    }
    EXPECT_STREQ(HighScore_Name(2), "no");
}

}  // namespace high_score_draw
