// The end credits' pages: a black backdrop over the view and the page of the
// moment drawn at its alpha into a surface of its own, then shown over it.
// Headings and firms are dark in the small font, names light in the larger
// one; the title, the thank-you texts and the closing line are light alone.
#include <cstdint>
#include <iterator>
#include <span>

#include "game/common/SurfaceLayer.h"
#include "game/common/CreditsNames.h"

namespace end_credits_draw {

namespace var = game::var;
namespace builtin = game::builtin;
namespace names = credits_names;

// A colour is one number holding three channels, so white is each of them at 255: 255 + 255 * 256
// + 255 * 65536 = 16777215.
constexpr double kBlack = 0, kWhite = 16777215;
// Alignment codes for draw_set_halign and draw_set_valign. With them a line's x is the middle of
// its text and its y the top edge.
constexpr double kCentre = 1, kTop = 0;
constexpr double kHeadingFont = 0, kNameFont = 2;
constexpr double kBackdropRight = 544, kBackdropBottom = 334;
// Ten rows taller than the backdrop; no text reaches them.
constexpr double kSurfWidth = 544, kSurfHeight = 344;
// The columns mirror around 272, half of the backdrop's 544: 210 and 334 lie 62 to either side of
// it, 126 and 418 lie 146.
constexpr double kMiddle = 272, kLeft = 210, kRight = 334;  // one column; two columns
constexpr double kFirst = 126, kThird = 418;                 // the outer ones of three
constexpr double kTextY = 161;                               // a line alone
// Rows of a wrapped text start 8 apart, so the one at 154 is followed by one at 162. The width of
// 460 around x 272 reaches from 42 to 502.
constexpr double kLongTextY = 154, kLongTextStep = 8, kLongTextWidth = 460;

// Nothing lays the lines out: each stands where its x and y put it, and a heading is tied to its
// names by these numbers alone. A name added in the middle of a list needs the ones below it moved
// by hand.
struct Line {
    double x, y;
    const char* text;
};

enum class Kind {
    Lists,    // dark headings and firms first, then the light names
    Alone,    // one light line in the heading font
    Wrapped,  // one light text in the heading font, broken where "#" stands
};

// The spans only point at the arrays below, which live as long as the program; a span over a
// temporary array would dangle. Alone and Wrapped pages leave dark empty, and DrawPage doesn't
// read it for them.
struct Page {
    Kind kind;
    std::span<const Line> dark, light;
};

constexpr Line kTitle[] = {{kMiddle, kTextY, "Quillfray by Example Studio"}};

constexpr Line kDesignDark[] = {{kMiddle, 155, "Game design, art and programming"}};
constexpr Line kDesignLight[] = {{kMiddle, 164, names::kDesign}};

constexpr Line kBusinessDark[] = {{kMiddle, 155, "Business management and marketing"}};
constexpr Line kBusinessLight[] = {{kMiddle, 164, "Ben Example and Cy Example"}};

// The first name starts 8 or 9 below its heading and the next ones follow 12 apart: "Voice acting"
// at 138 has its names at 146, 158, 170, 182, 194 and 206.
constexpr Line kSoundDark[] = {{kMiddle, 113, "SFX and Music"}, {kMiddle, 138, "Voice acting"}};
constexpr Line kSoundLight[] = {{kMiddle, 122, names::kSound},
                                {kMiddle, 146, names::kVoices[0]},
                                {kMiddle, 158, names::kVoices[1]},
                                {kMiddle, 170, names::kVoices[2]},
                                {kMiddle, 182, "Hal Example and Ivy Example"},
                                {kMiddle, 194, names::kVoiceFifth},
                                {kMiddle, 206, "Kim Example and Lee Example"}};

constexpr Line kFirstFirmDark[] = {{kMiddle, 137, names::kFirstPublisher}};
constexpr Line kFirstFirmLight[] = {{kMiddle, 146, names::kFirstPublisherTeam[0]},
                                    {kMiddle, 158, names::kFirstPublisherTeam[1]},
                                    {kMiddle, 170, names::kFirstPublisherTeam[2]},
                                    {kMiddle, 182, names::kFirstPublisherTeam[3]}};

// Below the firm's name the two columns run independently, each name 9 under its heading:
// "Producer" at 109 goes with 118 on the left, "Localization" at 110 with 119 on the right.
constexpr Line kSecondFirmDark[] = {{kMiddle, 97, names::kSecondPublisher}, {kLeft, 109, "Producer"},
                                    {kLeft, 135, "Project Manager"},        {kLeft, 161, "Programmer"},
                                    {kLeft, 187, "Artists"},                {kRight, 110, "Localization"},
                                    {kRight, 136, "Support"},               {kRight, 186, "Quality Assurance"}};
constexpr Line kSecondFirmLight[] = {{kLeft, 118, names::kProducer},       {kLeft, 144, names::kProjectManager},
                                     {kLeft, 170, names::kProgrammer},     {kLeft, 196, names::kArtists[0]},
                                     {kLeft, 208, names::kArtists[1]},     {kRight, 119, names::kLocalization},
                                     {kRight, 145, names::kSupport[0]},    {kRight, 157, names::kSupport[1]},
                                     {kRight, 169, names::kSupport[2]},    {kRight, 195, names::kQuality[0]},
                                     {kRight, 207, names::kQuality[1]}};

constexpr Line kArtDark[] = {{kMiddle, 155, "Additional promotional art"}};
constexpr Line kArtLight[] = {{kMiddle, 164, names::kPromotionalArt}};

// Three columns, each read from the top; every language under its
// "Translation into".
constexpr Line kTranslationDark[] = {
    {kFirst, 73, "Translation into"},    {kFirst, 80, "russian language"},
    {kFirst, 113, "Translation into"},   {kFirst, 120, "german language"},
    {kFirst, 175, "Translation into"},   {kFirst, 182, "turkish language"},
    {kMiddle, 80, "Translation into"},   {kMiddle, 87, "brazilian-portuguese language"},
    {kMiddle, 120, "Translation into"},  {kMiddle, 127, "polish language"},
    {kMiddle, 160, "Translation into"},  {kMiddle, 167, "french language"},
    {kMiddle, 211, "Translation into"},  {kMiddle, 218, "korean language"},
    {kThird, 89, "Translation into"},    {kThird, 96, "spanish language"},
    {kThird, 141, "Translation into"},   {kThird, 148, "japanese language"},
    {kThird, 181, "Localization coordination"}, {kThird, 188, "by Example Languages"},
    {kThird, 221, "Pixel Example font provided by"}};
// The first name comes 10 below the second row of its heading: "turkish language" at 182 is
// followed by 192, then 203, 214, 225, 236 and 247. The two Turkish name arrays and the literal
// between them form that one list.
constexpr Line kTranslationLight[] = {
    {kFirst, 90, names::kRussian},          {kFirst, 130, names::kGerman[0]},
    {kFirst, 141, names::kGerman[1]},       {kFirst, 152, "Gil, Hana and Ida Example"},
    {kFirst, 192, names::kTurkish[0]},      {kFirst, 203, names::kTurkish[1]},
    {kFirst, 214, names::kTurkish[2]},      {kFirst, 225, "Mia and Ned Example"},
    {kFirst, 236, names::kTurkishLast[0]},  {kFirst, 247, names::kTurkishLast[1]},
    {kMiddle, 97, names::kPortuguese},      {kMiddle, 137, "Ron and Sam Example"},
    {kMiddle, 177, "Tia and Udo Example"},  {kMiddle, 188, names::kFrenchSecond},
    {kMiddle, 228, names::kKorean[0]},      {kMiddle, 239, names::kKorean[1]},
    {kThird, 106, names::kSpanish[0]},      {kThird, 118, names::kSpanish[1]},
    {kThird, 158, names::kJapanese},        {kThird, 198, names::kCoordinator},
    {kThird, 231, names::kFontMaker}};

constexpr Line kThanksDark[] = {{kMiddle, 119, "Special Thanks to"}};
constexpr Line kThanksLight[] = {{kMiddle, 128, "Cleo Example and Dov Example"},
                                 {kMiddle, 140, "The Example Players' Club"},
                                 {kMiddle, 152, "Eli Sample and Flo Sample"},
                                 {kMiddle, 164, "The Example Birdwatchers' Association"},
                                 {kMiddle, 176, names::kThanksSingle[0]},
                                 {kMiddle, 188, names::kThanksSingle[1]},
                                 {kMiddle, 200, "Iris Sample, Jay Sample and Kai Sample"}};

// The two adjacent literals join into one string, so the break in the source is no break on
// screen; the "#" is.
constexpr Line kPlayersThanks[] = {
    {kMiddle, kLongTextY,
     "Thank you to everyone who suggested ideas, gave feedback, made videos,#gave all the support and spread the "
     "word about the game."}};
constexpr Line kFamilyThanks[] = {
    {kMiddle, kLongTextY, "Thank you to our family members for all the support#throughout game development process."}};
constexpr Line kEngine[] = {{kMiddle, kTextY, "Made with the Example Engine"}};
constexpr Line kClosing[] = {{kMiddle, kTextY, names::kClosing}};

// The index is the run's `stage`, so the order here is the order shown. The timeline in
// EndCredits.cpp counts the same 13 pages: kHold has a time for each and kLastPage is 12. A page
// added, removed or moved here needs both checked, or it gets another page's time or is never
// reached.
constexpr Page kPages[] = {
    {Kind::Alone, {}, kTitle},
    {Kind::Lists, kDesignDark, kDesignLight},
    {Kind::Lists, kBusinessDark, kBusinessLight},
    {Kind::Lists, kSoundDark, kSoundLight},
    {Kind::Lists, kFirstFirmDark, kFirstFirmLight},
    {Kind::Lists, kSecondFirmDark, kSecondFirmLight},
    {Kind::Lists, kArtDark, kArtLight},
    {Kind::Lists, kTranslationDark, kTranslationLight},
    {Kind::Lists, kThanksDark, kThanksLight},
    {Kind::Wrapped, {}, kPlayersThanks},
    {Kind::Wrapped, {}, kFamilyThanks},
    {Kind::Alone, {}, kEngine},
    {Kind::Alone, {}, kClosing},
};

// The page of that number, matched as the game compares numbers; none for
// a number that names no page.
const Page* PageOf(double stage) {
    // Stage 5 gives the second firm's page; 13 or -1 matches nothing and falls through to null,
    // which the caller must check.
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (script::Eq(stage, double(i))) return &kPages[i];
    return nullptr;
}

// Colour and font are set once and hold for the whole group, and they stay set afterwards. An
// empty group draws nothing but still changes both.
void Group(CInstance* self, CInstance* other, std::span<const Line> lines, double colour, double font) {
    script::Value r;
    script::Builtin(self, other, r, builtin::draw_set_colour, colour);
    script::Builtin(self, other, r, builtin::draw_set_font, font);
    for (const Line& line : lines) script::Builtin(self, other, r, builtin::draw_text, line.x, line.y, line.text);
}

// Relies on the caller for the target surface, the alignment and the alpha; it sets only colour
// and font itself. The greys were stored by EndCreditsCreate, 220 for light and 136 for dark.
void DrawPage(CInstance* self, CInstance* other, const Page& page) {
    using namespace script;
    const double light = Get(self, var::color_light);
    if (page.kind == Kind::Lists) {
        Group(self, other, page.dark, Get(self, var::color_dark), kHeadingFont);
        Group(self, other, page.light, light, kNameFont);
        return;
    }
    if (page.kind == Kind::Alone) {
        Group(self, other, page.light, light, kHeadingFont);
        return;
    }
    // Group can't serve here, since draw_text takes neither a row step nor a width.
    Value r, text;
    Builtin(self, other, r, builtin::draw_set_colour, light);
    Builtin(self, other, r, builtin::draw_set_font, kHeadingFont);
    for (const Line& line : page.light) {
        // draw_text_ext breaks at newline characters, not at "#", so the mark has to be converted
        // first.
        Builtin(self, other, text, builtin::string_hash_to_newline, line.text);
        Builtin(self, other, r, builtin::draw_text_ext, line.x, line.y, text, kLongTextStep, kLongTextWidth);
    }
}

}  // namespace end_credits_draw

// Only reads the timeline's variables; the step and alarm scripts change them. The backdrop is
// drawn before the page's alpha is set, so a fade touches the texts and not the black behind them.
ScriptValue* tsl_Script_EndCreditsDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace end_credits_draw;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_set_colour, kBlack);
    Builtin(self, other, r, builtin::draw_rectangle, 0, 0, kBackdropRight, kBackdropBottom, 0);
    frame.Line(2);
    // The first frame, or one after the device lost the surface, only makes
    // it: that frame shows the backdrop alone.
    if (surface_layer::Ready(self, other, var::credits_surf, kSurfWidth, kSurfHeight, frame, 11)) {
        frame.Line(3);
        surface_layer::Begin(self, other, var::credits_surf, kWhite, 0);
        // Must come before DrawPage, as the x and y of the page tables assume this alignment.
        Builtin(self, other, r, builtin::draw_set_halign, kCentre);
        Builtin(self, other, r, builtin::draw_set_valign, kTop);
        frame.Line(4);
        Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::alpha));
        frame.Line(5);
        // During the first four seconds stage is already 0, so the title is drawn, but at alpha 0.
        // The last page likewise stays at stage 12 after its fade-out. A stage without a page
        // leaves the surface empty.
        if (const Page* page = PageOf(Get(self, var::stage))) DrawPage(self, other, *page);
        frame.Line(6);
        // The draw alpha holds until it is set again, so without this the page's fade would carry
        // over to whatever is drawn next.
        Builtin(self, other, r, builtin::draw_set_alpha, 1);
        frame.Line(7);
        // Placed at 0, 0 like the backdrop, so a position in the page tables is the same on both.
        surface_layer::Show(self, other, var::credits_surf, 0, 0);
    }
    frame.Line(12);
    // Outside the surface branch because the black set for the backdrop has to be undone on a
    // frame without a page too.
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    return result;
}
