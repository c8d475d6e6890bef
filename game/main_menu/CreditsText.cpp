// The main menu's credits page, one section at a time: either the section is
// drawn at the page's scroll position (a heading, then its names with short
// rules between them), or only its advance is told, how far the page scrolls
// before the next section takes its place. The menu scrolls and loops it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "game/MainMenuCalls.h"
#include "game/common/CreditsNames.h"
#include "game/common/GameScript.h"

namespace credits_text {

namespace var = game::var;
namespace builtin = game::builtin;
namespace names = credits_names;

constexpr double kHeadingFont = 0, kNameFont = 3;
constexpr double kX = 63;                          // every text is centred here
constexpr double kLineStep = 8, kWrapWidth = 110;  // between a text's lines; where it wraps
constexpr double kRuleLeft = 56, kRuleRight = 70;
// With 6 between two names, a gap of 3 puts the rule halfway.
constexpr double kRuleBelow = 3;  // a rule's gap under the name above it

struct Rgb {
    double r, g, b;
};
constexpr Rgb kHeadingColour{162, 161, 149}, kNameColour{209, 208, 199}, kRuleColour{107, 105, 96};

// A text at its offset under the heading's last line.
struct Placed {
    // Measured from the bottom of the heading, not from the entry before, so inserting a name
    // means shifting each later offset in its list.
    double offset;
    const char* text;
};

struct Section {
    const char* heading;
    std::span<const Placed> labels;  // role labels, in the heading's style
    std::span<const Placed> names;   // a rule follows each but the last
    // Typed in by hand; nothing works it out from the names. A list that grows needs a larger
    // advance, or the next section takes over too early.
    double advance;
};

constexpr Placed kDesign[] = {{0, names::kDesign}};
constexpr Placed kBusiness[] = {{0, "Ben Example#and Cy Example"}};
constexpr Placed kSound[] = {{0, names::kSound}};
constexpr Placed kVoices[] = {{0, names::kVoices[0]},           {14, names::kVoices[1]},
                              {28, names::kVoices[2]},          {42, "Hal Example#and Ivy Example"},
                              {64, names::kVoiceFifth},         {78, "Kim Example#and Lee Example"}};
constexpr Placed kFirstFirm[] = {{0, names::kFirstPublisherTeam[0]},
                                 {14, names::kFirstPublisherTeam[1]},
                                 {28, names::kFirstPublisherTeam[2]},
                                 {42, names::kFirstPublisherTeam[3]}};
// These labels interleave with kSecondFirm: each role's first name stands 9 below its label, so
// "Producer" at 0 has its name at 9 and "Project Manager" at 23 has its at 32. Moving one list
// means moving the other.
constexpr Placed kRoles[] = {{0, "Producer"}, {23, "Project Manager"}, {46, "Programmer"},      {69, "Artists"},
                             {106, "Localization"}, {129, "Support"}, {180, "Quality Assurance"}};
constexpr Placed kSecondFirm[] = {{9, names::kProducer},      {32, names::kProjectManager}, {55, names::kProgrammer},
                                  {78, names::kArtists[0]},   {92, names::kArtists[1]},     {115, names::kLocalization},
                                  {138, names::kSupport[0]},  {152, names::kSupport[1]},    {166, names::kSupport[2]},
                                  {189, names::kQuality[0]},  {203, names::kQuality[1]}};
constexpr Placed kArt[] = {{0, names::kPromotionalArt}};
constexpr Placed kRussian[] = {{0, names::kRussian}};
constexpr Placed kGerman[] = {{0, names::kGerman[0]}, {14, names::kGerman[1]},
                              {28, "Gil Example,#Hana Example#and Ida Example"}};
constexpr Placed kTurkish[] = {{0, names::kTurkish[0]},      {14, names::kTurkish[1]},
                               {28, names::kTurkish[2]},     {42, "Mia Example#and Ned Example"},
                               {64, names::kTurkishLast[0]}, {78, names::kTurkishLast[1]}};
constexpr Placed kPortuguese[] = {{0, names::kPortuguese}};
constexpr Placed kPolish[] = {{0, "Ron Example#and Sam Example"}};
constexpr Placed kFrench[] = {{0, "Tia Example#and Udo Example"}, {22, names::kFrenchSecond}};
constexpr Placed kKorean[] = {{0, names::kKorean[0]}, {14, names::kKorean[1]}};
constexpr Placed kSpanish[] = {{0, names::kSpanish[0]}, {14, names::kSpanish[1]}};
constexpr Placed kJapanese[] = {{0, names::kJapanese}};
constexpr Placed kCoordination[] = {{0, names::kCoordinator}};
constexpr Placed kThanks[] = {{0, "Cleo Example#and Dov Example"},
                              {22, "The Example#Players' Club"},
                              {44, "Eli Sample#and Flo Sample"},
                              {66, "The Example#Birdwatchers'#Association"},
                              {96, names::kThanksSingle[0]},
                              {110, names::kThanksSingle[1]},
                              {124, "Iris Sample,#Jay Sample#and Kai Sample"}};

// A section's number is its place in this table, counted from 0: "Voice acting" is 4 and the
// closing text is 23. Inserting or reordering entries changes which section a caller's number
// picks.
constexpr Section kSections[] = {
    {"Quillfray#by Example Studio", {}, {}, 100},
    {"Game design, art#and programming", {}, kDesign, 120},
    {"Business management#and marketing", {}, kBusiness, 120},
    {"SFX and Music", {}, kSound, 110},
    {"Voice acting", {}, kVoices, 200},
    {names::kFirstPublisher, {}, kFirstFirm, 150},
    {names::kSecondPublisher, kRoles, kSecondFirm, 315},
    {"Additional#promotional art", {}, kArt, 120},
    {"Translation into#russian language", {}, kRussian, 120},
    {"Translation into#german language", {}, kGerman, 158},
    {"Translation into#turkish language", {}, kTurkish, 190},
    {"Translation into#brazilian-portuguese language", {}, kPortuguese, 120},
    {"Translation into#polish language", {}, kPolish, 120},
    {"Translation into#french language", {}, kFrench, 134},
    {"Translation into#korean language", {}, kKorean, 134},
    {"Translation into#spanish language", {}, kSpanish, 134},
    {"Translation into#japanese language", {}, kJapanese, 120},
    {"Localization coordination#by Example Languages", {}, kCoordination, 120},
    {"The Pixel Example font was provided by Example Type Foundry.", {}, {}, 110},
    {"Special Thanks to", {}, kThanks, 250},
    {"Thank you to those who suggested ideas, gave feedback, made videos, gave all the support and spread the word "
     "about the game.",
     {}, {}, 150},
    {"Thank you to our family members for all the support throughout game development process.", {}, {}, 150},
    {"Made with the#Example Engine", {}, {}, 110},
    {names::kClosing, {}, {}, 140},
};

// The text lines a "#" breaks a text into.
constexpr double LinesOf(const char* text) {
    // Counts only the "#" breaks, not lines wrapped at kWrapWidth, so a long name has to be broken
    // with "#" for its rule to land below it. "Ron Example#and Sam Example" counts as 2.
    double lines = 1;
    for (const char* c = text; *c; ++c)
        if (*c == '#') ++lines;
    return lines;
}

// Compares against each index instead of converting the number, so one that matches none, such as
// 24 or 2.5, gives null rather than an access outside the table.
const Section* SectionOf(double number) {
    for (size_t i = 0; i < std::size(kSections); ++i)
        if (script::Eq(number, double(i))) return &kSections[i];
    return nullptr;
}

double Colour(CInstance* self, CInstance* other, Rgb c) {
    return script::BuiltinReal(self, other, builtin::make_colour_rgb, c.r, c.g, c.b);
}

// A text as drawn: its "#" turned into line breaks.
void Shown(CInstance* self, CInstance* other, const char* text, script::Value& out) {
    // Only texts with a "#" go through the conversion call; the others are copied as they are.
    if (std::strchr(text, '#'))
        script::Builtin(self, other, out, builtin::string_hash_to_newline, text);
    else
        out->SetString(text);
}

// Draws with whatever font, colour and alignment are in force, so the caller has to set them
// first.
void Text(CInstance* self, CInstance* other, double y, const char* text) {
    script::Value shown, r;
    Shown(self, other, text, shown);
    script::Builtin(self, other, r, builtin::draw_text_ext, kX, y, shown, kLineStep, kWrapWidth);
}

// Draws from the top down, changing font and colour on the way, and does not restore them: after a
// section with names the name font and colour stay set, after one without them the heading's.
// Alignment is not set here, so it has to be in place before the call.
void DrawSection(CInstance* self, CInstance* other, const Section& s, double top, script::Frame& frame) {
    using namespace script;
    Value r, heading;
    frame.Line(41);
    Builtin(self, other, r, builtin::draw_set_font, kHeadingFont);
    Builtin(self, other, r, builtin::draw_set_colour, Colour(self, other, kHeadingColour));
    frame.Line(42);
    Shown(self, other, s.heading, heading);
    Builtin(self, other, r, builtin::draw_text_ext, kX, top, heading, kLineStep, kWrapWidth);
    // The names stand under the heading's last line, wrapped lines included.
    const double below = top + BuiltinReal(self, other, builtin::string_height_ext, heading, kLineStep, kWrapWidth);
    frame.Line(43);
    // Drawn before the font changes, which is what gives the labels the heading's look.
    for (const Placed& label : s.labels) Text(self, other, below + label.offset, label.text);
    // A section with a heading alone ends here and leaves the heading's font and colour in force.
    if (s.names.empty()) return;
    frame.Line(44);
    Builtin(self, other, r, builtin::draw_set_font, kNameFont);
    Builtin(self, other, r, builtin::draw_set_colour, Colour(self, other, kNameColour));
    // A single name has no rule after it, so the colour is worked out only when there are at least
    // two.
    const double rule = s.names.size() > 1 ? Colour(self, other, kRuleColour) : 0;
    frame.Line(45);
    for (size_t i = 0; i < s.names.size(); ++i) {
        const Placed& name = s.names[i];
        Text(self, other, below + name.offset, name.text);
        // Leaves before the rule is drawn, so no rule hangs under the last name.
        if (i + 1 == s.names.size()) break;
        // With below at 66, a one-line name at offset 14 is drawn at 80 and its rule at 80 + 8 + 3
        // = 91, with the next name at 94.
        const double y = below + name.offset + kLineStep * LinesOf(name.text) + kRuleBelow;
        // The line call carries its own colours for both ends, so the name colour set before the
        // loop still holds for the next name.
        Builtin(self, other, r, builtin::draw_line_color, kRuleLeft, y, kRuleRight, y, rule, rule);
    }
}

}  // namespace credits_text

// Both uses return 0: drawing shows on the screen, and the advance is handed back through the
// global credits_move_y.
ScriptValue* tsl_Script_CreditsText(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args) {
    const main_menu::CreditsTextParams params(argc, args);
    using namespace script;
    using namespace credits_text;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Rounded down so the text moves by whole pixels, while the global keeps its fraction: 12.7
    // draws at 12.
    const double yy = std::floor(GetGlobal(var::credits_move));
    frame.Line(2);
    const Section* section = SectionOf(params.section());
    // For an unknown section nothing is drawn and credits_move_y keeps its earlier value.
    if (!section) return result;
    frame.Line(3);
    // Any value but 0 asks for the advance alone, so the menu can learn it without drawing.
    if (!Eq(params.measure(), 0)) {
        SetGlobal(var::credits_move_y, section->advance);
        return result;
    }
    // stone_down is added after the rounding, so it shifts the whole section on top of the scroll.
    DrawSection(self, other, *section, yy + GetGlobal(var::stone_down), frame);
    return result;
}
