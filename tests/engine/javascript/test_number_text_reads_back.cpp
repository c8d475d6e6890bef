// Every number text the runtime writes reads back through the number grammar
// as the same double, also with white space around it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/code/NumberGrammar.h"
#include "engine/javascript/NumberText.h"

namespace number_text_reads_back_test {

TEST(NumberTextReadsBack, SeededDoublesSurviveTheRoundTrip) {
    // The fixed seed gives the same sequence on each run, so a failing double can be reproduced.
    std::mt19937_64 random(20261218);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(random());
        // Random bits also form NaNs and infinities. They are skipped because a NaN's payload has
        // no place in its text, and the infinities have their own test below.
        if (!std::isfinite(d)) continue;
        char text[64];
        ASSERT_NE(JS_NumberToText(text, d, sizeof text), nullptr);
        // Comparing bit patterns keeps -0 and +0 apart, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(JS_StringToNumber(text)), std::bit_cast<uint64_t>(d)) << text;
        const std::string padded = std::string("\u00A0 ") + text + "\t\u2028";
        EXPECT_EQ(std::bit_cast<uint64_t>(JS_StringToNumber(padded.c_str())), std::bit_cast<uint64_t>(d)) << padded;
        ++checked;
    }
    // Fails if the loop skipped all its values and so compared nothing.
    EXPECT_GT(checked, 0);
}

TEST(NumberTextReadsBack, TheWordsForInfinityReadBack) {
    for (double d : {HUGE_VAL, -HUGE_VAL}) {
        char text[64];
        ASSERT_NE(JS_NumberToText(text, d, sizeof text), nullptr);
        EXPECT_EQ(JS_StringToNumber(text), d) << text;
    }
}

}  // namespace number_text_reads_back_test
