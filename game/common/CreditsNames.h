// Who the credits name, as both the end credits and the main menu's credits
// page show them: the people, firms, font and engine are stand-in names of
// our own until the real list is known. A name both show on one line is here;
// where the menu's narrow window breaks a line in two, each list keeps its own.
#pragma once

namespace credits_names {

inline constexpr const char* kDesign = "Ada Example";
inline constexpr const char* kSound = "Dee Example";
inline constexpr const char* kVoices[] = {"Eli Example", "Fay Example", "Gus Example"};
inline constexpr const char* kVoiceFifth = "Jon Example";

inline constexpr const char* kFirstPublisher = "Example Publishing";
inline constexpr const char* kFirstPublisherTeam[] = {"Mae Example", "Nia Example", "Oto Example", "Pia Example"};

inline constexpr const char* kSecondPublisher = "Sample Games";
inline constexpr const char* kProducer = "Ray Sample";
inline constexpr const char* kProjectManager = "Sue Sample";
inline constexpr const char* kProgrammer = "Tom Sample";
inline constexpr const char* kArtists[] = {"Uli Sample", "Val Sample"};
inline constexpr const char* kLocalization = "Wil Sample";
inline constexpr const char* kSupport[] = {"Xan Sample", "Yve Sample", "Zoe Sample"};
inline constexpr const char* kQuality[] = {"Abi Sample", "Bob Sample"};

inline constexpr const char* kPromotionalArt = "Cal Example";

inline constexpr const char* kRussian = "Dan Example";
inline constexpr const char* kGerman[] = {"Eva Example", "Fin Example"};
inline constexpr const char* kTurkish[] = {"Jan Example", "Kat Example", "Leo Example"};
inline constexpr const char* kTurkishLast[] = {"Oli Example", "Pam Example"};
inline constexpr const char* kPortuguese = "Quy Example";
inline constexpr const char* kFrenchSecond = "Vera Example";
inline constexpr const char* kKorean[] = {"Walt Example", "Xeno Example"};
inline constexpr const char* kSpanish[] = {"Yara Example", "Zack Example"};
inline constexpr const char* kJapanese = "Amos Example";

inline constexpr const char* kCoordinator = "Bea Example";
inline constexpr const char* kFontMaker = "Example Type Foundry";

inline constexpr const char* kThanksSingle[] = {"Gus Sample", "Hugo Sample"};

inline constexpr const char* kClosing = "Thanks for playing!";

}  // namespace credits_names
