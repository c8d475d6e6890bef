// The unlock message every rule queues, in the word order of the current
// language: the category's title, the entry's name and the unlocked word,
// with the joiners of that language. A key the language lacks stops the game
// with the runtime's error of the join that meets it, as any text join does.
#include "game/common/GameText.h"
#include "game/unlocks/UnlockRules.h"

namespace unlocks {

namespace {

constexpr const char* kTitle[] = {"item", "artefact", "ability", "weapon", "character"};
// Turkish puts the name first and uses these forms of the title.
constexpr const char* kTitleEnd[] = {"item_end", "artefact_end", "ability_end", "weapon_end", "character_end"};

constexpr int32_t kGerman = 2;
constexpr int32_t kTurkish = 3;
constexpr int32_t kChinese = 6;
constexpr int32_t kKorean = 9;
constexpr int32_t kJapanese = 10;

// The language whose case lan_number matches (within the runtime's
// tolerance); -1 for the default branch.
int32_t LanguageCase(double lan) {
    for (int32_t k = 0; k < kLanguages; ++k)
        if (script::Eq(lan, k)) return k;
    return -1;
}

}  // namespace

void Message(CInstance* self, CInstance* other, const Entry& entry, script::Value& out) {
    using namespace script;
    const int32_t lang = LanguageCase(GetGlobal(game::var::lan_number));
    const int32_t category = static_cast<int32_t>(entry.category);
    Value title, name, word;
    LanguageText(self, other, lang == kTurkish ? kTitleEnd[category] : kTitle[category], title);
    LanguageText(self, other, entry.nameKey, name);
    LanguageText(self, other, entry.words->byLanguage[lang < 0 ? 0 : lang], word);

    out.Reset();
    switch (lang) {
    case kGerman:
        out->CopyFrom(title.Get());
        Join(out, " ");
        Join(out, word.Get());
        Join(out, ":##");
        Join(out, name.Get());
        break;
    case kTurkish:
        out->CopyFrom(name.Get());
        Join(out, " ");
        Join(out, title.Get());
        Join(out, "##");
        Join(out, word.Get());
        break;
    case kChinese:
    case kJapanese:
        out->CopyFrom(title.Get());
        Join(out, name.Get());
        Join(out, word.Get());
        break;
    case kKorean:
        out->CopyFrom(title.Get());
        Join(out, " ");
        Join(out, name.Get());
        Join(out, " ");
        Join(out, word.Get());
        break;
    default:
        out->CopyFrom(title.Get());
        Join(out, " ");
        Join(out, name.Get());
        Join(out, "##");
        Join(out, word.Get());
        break;
    }
}

}  // namespace unlocks
