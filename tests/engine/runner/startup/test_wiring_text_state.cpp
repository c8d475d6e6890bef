// The text state through the real start-up, headless: the data file's fonts
// are the text state's font table (draw_set_font keeps a font of the FONT
// chunk and measuring uses its advances; once font_delete has taken it, text
// measures with the default font and selecting it selects none), a text draw
// shows as the "Text" timing marker of its frame, and a game restart gives
// back the default font, left and top alignment and the game's first draw
// colour (opaque black, or the options' colour).
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/DrawState.h"
#include "engine/runstate/CommonServices.h"

namespace wiring_text_state {

enum Ref {
    kSetFont,
    kGetFont,
    kSetHalign,
    kGetHalign,
    kSetValign,
    kGetValign,
    kSetColour,
    kText,
    kWidth,
    kFontDelete,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"draw_set_font", -7},   {"draw_get_font", -7},   {"draw_set_halign", -7}, {"draw_get_halign", -7},
    {"draw_set_valign", -7}, {"draw_get_valign", -7}, {"draw_set_colour", -7}, {"draw_text", -7},
    {"string_width", -7},    {"font_delete", -7},
};

// The text state as the game sees it.
struct TextSeen {
    double font = -9, halign = -9, valign = -9, width = -9;
    uint32_t colour = 0;
};
struct Seen {
    int32_t steps = 0;
    TextSeen atStart, afterSet, afterRestart;
    double fontAfterDelete = -9;  // draw_set_font of the deleted font
    double widthAfterDelete = -9;
    bool markerFound = false;
    uint32_t markerColour = 0;
    int32_t guiDraws = 0;
};
Seen g_seen;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

TextSeen Look(CInstance* self) {
    TextSeen s;
    s.font = Call(kGetFont, self, {});
    s.halign = Call(kGetHalign, self, {});
    s.valign = Call(kGetValign, self, {});
    s.width = Call(kWidth, self, {"abc"});
    s.colour = Draw_GetColour();
    return s;
}

void TextStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    if (g_seen.steps == 1) {
        g_seen.atStart = Look(self);
        Call(kSetFont, self, {0});
        Call(kSetHalign, self, {2});
        Call(kSetValign, self, {1});
        Call(kSetColour, self, {0x00FF00});
        g_seen.afterSet = Look(self);
    } else if (g_seen.steps == 2) {
        // The current font deleted: text falls back to the default font; selecting it selects none.
        Call(kFontDelete, self, {0});
        g_seen.widthAfterDelete = Call(kWidth, self, {"abc"});
        Call(kSetFont, self, {0});
        g_seen.fontAfterDelete = Call(kGetFont, self, {});
    } else if (g_seen.steps == 3) {
        PendingRoom = kPendingRoomRestartGame;
    } else if (g_seen.steps == 4) {
        g_seen.afterRestart = Look(self);
        rungame::EndGame(0);
    }
}

void TextGui(CInstance* self, CInstance*) {
    ++g_seen.guiDraws;
    Call(kText, self, {10, 10, "abc"});
    for (int32_t i = 0; i < TimingMarker_Count(); ++i) {
        const TimingMarker* m = TimingMarker_Get(i);
        if (m && m->name && std::string(m->name) == "Text") {
            g_seen.markerFound = true;
            g_seen.markerColour = m->colour;
        }
    }
}

class TextStateWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(TextStateWiring, DataFileFontsMarkersAndTheRestartReset) {
    // With "@@DrawColour" among the options that colour is the first one of
    // every start of the game, the restart's too.
    const struct {
        const char* optionColour;
        uint32_t firstColour;
    } cases[] = {{nullptr, 0xFF000000u}, {"0x0000FF", 0xFF0000FFu}};
    bool first = true;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.optionColour ? k.optionColour : "no option");
        if (!first) StartNewGame();
        first = false;
        if (k.optionColour) {
            desc.options = OptionsDesc{};
            desc.options->drawColour = k.optionColour;
        }
        // One font of the FONT chunk: 'a', 'b' and 'c' advance 7 each (no
        // page: it measures, it draws nothing).
        FontDesc font;
        font.name = "font_wide";
        font.faceName = "Wide";
        for (uint16_t c : {uint16_t('a'), uint16_t('b'), uint16_t('c')}) {
            FontGlyphDesc g;
            g.character = c;
            g.width = 7;
            g.height = 9;
            g.shift = 7;
            font.glyphs.push_back(g);
        }
        resources.fonts.push_back(font);
        ObjectDesc& object = AddObject("o_text", {{kEventStep, 0, TextStep}});
        On(object, 8, 64, Event("tsl_Object_o_text_Draw_64", TextGui));
        Place(AddRoom("r_text"), "o_text", 0, 0);

        ASSERT_EQ(Run(), 0) << output;
        for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name << " was not bound";
        ASSERT_EQ(g_seen.steps, 4);

        EXPECT_EQ(g_seen.atStart.font, -1);
        EXPECT_EQ(g_seen.atStart.halign, 0);
        EXPECT_EQ(g_seen.atStart.colour, k.firstColour);

        EXPECT_EQ(g_seen.afterSet.font, 0) << "the FONT chunk's font is valid for the text state";
        EXPECT_EQ(g_seen.afterSet.width, 21) << "measured with the data file font's advances";
        EXPECT_EQ(g_seen.afterSet.halign, 2);
        EXPECT_EQ(g_seen.afterSet.valign, 1);
        EXPECT_EQ(g_seen.afterSet.colour, 0xFF00FF00u);
        EXPECT_EQ(g_seen.widthAfterDelete, g_seen.atStart.width) << "the deleted font no longer measures";
        EXPECT_EQ(g_seen.fontAfterDelete, -1);

        EXPECT_GE(g_seen.guiDraws, 2);
        EXPECT_TRUE(g_seen.markerFound) << "draw_text opened no Text marker";
        EXPECT_EQ(g_seen.markerColour, 0xFFFF00u);

        EXPECT_EQ(g_seen.afterRestart.font, -1);
        EXPECT_EQ(g_seen.afterRestart.halign, 0);
        EXPECT_EQ(g_seen.afterRestart.valign, 0);
        EXPECT_EQ(g_seen.afterRestart.colour, k.firstColour);
        EXPECT_EQ(g_seen.afterRestart.width, g_seen.atStart.width) << "measured with the default font again";
    }
}

}  // namespace wiring_text_state
