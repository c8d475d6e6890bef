// The game's own language files as its text loading reads them: every key the
// game reads written in every language in its own words, and every text,
// measured with the generated game's fonts and each language's layout, inside
// the box its screen draws it in.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/font/Text.h"
#include "engine/room/CollisionQueries.h"
#include "engine/function/DsMap.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace text_fit {

using gameharness::GameHarness;
namespace var = game::var;

using Texts = std::map<std::string, std::string>;

constexpr const char* kFiles[] = {"en.txt", "ru.txt",      "de.txt", "tr.txt", "pt-br.txt", "pl.txt",
                                  "zh-hans.txt", "es.txt", "fr.txt", "ko.txt", "jp.txt"};
constexpr int32_t kLanguages = int32_t(std::size(kFiles));

std::string ProgramFolder() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    return exe.empty() ? exe : exe.erase(exe.rfind('/'));
}

// The lines of a data file kept with the tests, without comments and blank lines.
std::vector<std::string> DataLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(ProgramFolder() + "/data/" + name);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

std::vector<std::string> ListedKeys() { return DataLines("text_keys.txt"); }

// A key a row names: the key itself, or every listed key with the prefix before a '*'.
bool Matches(const std::string& pattern, const std::string& key) {
    if (!pattern.empty() && pattern.back() == '*')
        return key.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == key;
}

// Texts that may read the same in two languages: a key and the files that
// share its text ("*": a name every language writes alike).
struct Sharing {
    std::map<std::string, std::set<std::string>> files;
    bool Allows(const std::string& key, const std::string& a, const std::string& b) const {
        const auto it = files.find(key);
        if (it == files.end()) return false;
        return it->second.count("*") || (it->second.count(a) && it->second.count(b));
    }
};

Sharing ReadSharing() {
    Sharing sharing;
    for (const std::string& line : DataLines("shared_texts.tsv")) {
        const std::vector<std::string> cells = Split(line, '\t');
        if (cells.size() < 2 || cells[0] == "key") continue;
        for (const std::string& file : Split(cells[1], ' '))
            if (!file.empty()) sharing.files[cells[0]].insert(file);
    }
    return sharing;
}

// A numbered family's stand-in ("Enemy 3" for enemy_name_3, "Menu message 26"),
// or a key's own words where the key names a form or a use rather than a
// text ("Unlocked f p", "Dry lakes short", "Item disabled msg").
bool IsStandIn(const std::string& key, const std::string& text) {
    if (key == "top_10") return false;  // a leaderboard's page: its text is a number's
    static const std::regex numbered("^[a-z_]*?_?([0-9]+)b?$");
    static const std::regex words("^[A-Za-z]+( [A-Za-z]+)* ([0-9]+)b?$");
    std::smatch k, t;
    if (std::regex_match(key, k, numbered) && std::regex_match(text, t, words) && k[1] == t[2]) return true;
    std::string spoken = key;
    std::replace(spoken.begin(), spoken.end(), '_', ' ');
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower != spoken) return false;
    for (const std::string& part : Split(key, '_'))
        if (part.size() == 1 || part == "short" || part == "msg" || part == "int" || part == "end" || part == "des")
            return true;
    return false;
}

bool HasLetter(const std::string& text) {
    for (const unsigned char c : text)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

// The texts of a map the game made, non-string values as null.
std::map<std::string, const char*> MapTexts(const CDS_HashMap* map) {
    std::map<std::string, const char*> texts;
    for (const DsMapEntry* e = map->FindFirst(); e; e = map->FindNext(e->key)) {
        const char* key = e->key.GetStringText();
        if (key) texts[key] = e->value.Kind() == kKindString ? e->value.GetStringText() : nullptr;
    }
    return texts;
}

// The language chosen as its option chooses it, and the texts lan_map then
// holds (they live until the next choice); false when it holds no map.
bool ChooseLanguage(CInstance* controller, int32_t language, std::map<std::string, const char*>* texts) {
    gametest::UseLanguage(controller, double(language));
    ScriptValue handle;
    handle.InitUnset();
    script::ReadGlobal(var::lan_map.slot, handle);
    const CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(ScriptValue_ToReal(handle)));
    handle.Free();
    if (map) *texts = MapTexts(map);
    return map != nullptr;
}

// What `body` finds at the generated game's first frame, with its controller
// (each problem a line, or "ok"), from a run in a child process.
std::string AtFirstFrame(const std::function<std::string(CInstance*)>& body) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        CInstance* controller = Command_InstanceNearest(0, 0, Object_FindIndex("o_MainController"));
        if (!controller) return harness.Report("no controller");
        const std::string problems = body(controller);
        harness.Report(problems.empty() ? "ok" : problems);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    return harness.report;
}

// Each file decoded by the game's own JSON loading, as its text loading reads
// it: what "root" holds, or nothing when it holds no map.
bool ReadFile(CInstance* controller, const std::string& file, Texts* texts, std::string* why) {
    script::Value json;
    script::Script(controller, controller, json, game::row::LoadJSON, file.c_str());
    const CDS_HashMap* decoded = DsMap_Get(static_cast<int32_t>(ScriptValue_ToReal(*json)));
    if (!decoded) return *why = "is not read as a JSON object", false;
    ScriptValue rootKey;
    rootKey.InitUnset();
    rootKey.SetString("root");
    const DsMapEntry* root = decoded->Find(rootKey);
    rootKey.Free();
    const CDS_HashMap* map =
        root && root->value.Kind() != kKindString ? DsMap_Get(int32_t(ScriptValue_ToReal(root->value))) : nullptr;
    bool ok = map != nullptr;
    if (!ok) *why = "has no \"root\" object of texts";
    if (map)
        for (const auto& [key, text] : MapTexts(map)) {
            if (!text) {
                *why = "holds a value that is no text at \"" + key + "\"";
                ok = false;
                continue;
            }
            (*texts)[key] = text;
        }
    DsMap_Destroy(static_cast<int32_t>(ScriptValue_ToReal(*json)));
    return ok;
}

// Each language loaded by the game's text loading, by its index: the listed
// keys its map lacks or holds as no text.
TEST(GameTextFiles, EveryKeyTheGameReadsHasATextInEveryLanguage) {
    const std::vector<std::string> keys = ListedKeys();
    ASSERT_FALSE(keys.empty()) << ProgramFolder() << "/data/text_keys.txt";
    const std::string report = AtFirstFrame([&](CInstance* controller) {
        std::string missing;
        for (int32_t language = 0; language < kLanguages; ++language) {
            const std::string file = kFiles[language];
            std::map<std::string, const char*> texts;
            if (!ChooseLanguage(controller, language, &texts)) {
                missing += file + ": no map\n";
                continue;
            }
            for (const std::string& key : keys) {
                const auto it = texts.find(key);
                if (it == texts.end() || !it->second || !*it->second) missing += file + " lacks " + key + "\n";
            }
        }
        return missing;
    });
    EXPECT_EQ(report, "ok\n");
}

// Every listed key in every file, in words of its own: no stand-in, and no
// text another language has too unless it is a name they share.
TEST(GameTextFiles, EveryFileWritesEveryKeyInItsOwnWords) {
    const std::vector<std::string> keys = ListedKeys();
    ASSERT_GT(keys.size(), 800u) << ProgramFolder() << "/data/text_keys.txt";
    const Sharing sharing = ReadSharing();
    const std::string report = AtFirstFrame([&](CInstance* controller) {
        std::vector<Texts> files(kLanguages);
        std::string problems;
        for (int32_t i = 0; i < kLanguages; ++i) {
            std::string why;
            if (!ReadFile(controller, kFiles[i], &files[size_t(i)], &why))
                problems += std::string(kFiles[i]) + " " + why + "\n";
        }
        for (const std::string& key : keys)
            for (int32_t i = 0; i < kLanguages; ++i) {
                const std::string file = kFiles[i];
                const auto it = files[size_t(i)].find(key);
                if (it == files[size_t(i)].end() || it->second.empty()) {
                    problems += file + " lacks " + key + "\n";
                    continue;
                }
                if (IsStandIn(key, it->second))
                    problems += file + " " + key + " is a stand-in: \"" + it->second + "\"\n";
                for (int32_t j = 0; j < i; ++j) {
                    const auto other = files[size_t(j)].find(key);
                    if (other != files[size_t(j)].end() && other->second == it->second && HasLetter(it->second) &&
                        !sharing.Allows(key, kFiles[j], file))
                        problems += std::string(kFiles[j]) + " and " + file + " share \"" + it->second + "\" at " +
                                    key + "\n";
                }
            }
        return problems;
    });
    EXPECT_EQ(report, "ok\n");
}

// Texts that once read wrongly hold the words that mend them: the
// platypus's hero page says who kills the carriers of a coin or a key (an
// "it" there read as the key, and the German pronoun followed the key
// alone).
TEST(GameTextFiles, TextsThatOnceReadWronglyHoldTheirMendedWords) {
    const struct {
        const char* file;
        const char* key;
        const char* words;
    } kCases[] = {
        {"en.txt", "platypus_des_1", "drop it when the platypus kills them"},
        {"de.txt", "platypus_des_1", "fallen, wenn das Schnabeltier sie tötet"},
    };
    const std::string report = AtFirstFrame([&](CInstance* controller) {
        std::string problems;
        for (const auto& c : kCases) {
            Texts texts;
            std::string why;
            if (!ReadFile(controller, c.file, &texts, &why)) {
                problems += std::string(c.file) + " " + why + "\n";
                continue;
            }
            const std::string text = texts.count(c.key) ? texts.at(c.key) : "";
            if (text.find(c.words) == std::string::npos)
                problems += std::string(c.file) + " " + c.key + " reads \"" + text + "\"\n";
        }
        return problems;
    });
    EXPECT_EQ(report, "ok\n");
}

// The stand-in and sharing rules themselves, on texts of the test's own.
TEST(GameTextFiles, StandInsAreTheFamilyWordsWithTheKeysNumberOrTheKeysOwnWords) {
    const struct {
        const char* key;
        const char* text;
        bool standIn;
    } cases[] = {
        {"enemy_name_3", "Enemy 3", true},   {"enemy_name_3b", "Enemy 3", true},
        {"menu_msg_26", "Menu message 26", true}, {"unlocked_f_p", "Unlocked f p", true},
        {"dry_lakes_short", "Dry lakes short", true}, {"item_disabled_msg", "Item disabled msg", true},
        {"enemy_name_3", "Frog", false},     {"top_10", "Top 10", false},
        {"challenge2", "Challenge 2", true},
        {"move_left", "Move left", false},   {"back", "Back", false},
        {"menu_msg_2", "Wait 3 seconds", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsStandIn(c.key, c.text), c.standIn) << c.key << " \"" << c.text << "\"";
}

// ---------------------------------------------------------------------------
// The boxes: where each family of texts is drawn, as the screens draw it.

struct Box {
    std::vector<std::string> patterns;
    const VariableRefEntry* font = nullptr;
    std::string fontName;
    double scale = 1;
    int32_t wrap = -1;  // -1: one draw_text line (breaks only where the text has them)
    int32_t width = 0;  // the most the widest line may take on screen
    int32_t lines = 1;
    std::string where;
};

// A row's key, or "lead+pattern": the screen shows the lead key's text, a
// space, then the key's (a label and a name on one line); "lead:+pattern"
// puts ": " between them (an option and its value).
struct Joined {
    std::string before, between, pattern;
};
Joined Join(const std::string& element) {
    const size_t plus = element.find('+');
    if (plus == std::string::npos) return {"", "", element};
    std::string lead = element.substr(0, plus);
    const bool colon = !lead.empty() && lead.back() == ':';
    if (colon) lead.pop_back();
    return {lead, colon ? ": " : " ", element.substr(plus + 1)};
}

const VariableRefEntry* FontVariable(const std::string& name) {
    static const std::pair<const char*, const VariableRefEntry*> kFonts[] = {
        {"font_small", &var::font_small}, {"font_medium", &var::font_medium}, {"font_menu", &var::font_menu},
        {"font_x6y5", &var::font_x6y5},
    };
    for (const auto& [n, v] : kFonts)
        if (name == n) return v;
    return nullptr;
}

// The rows of text_boxes.tsv; a row that does not read fails the test by its line.
std::vector<Box> ReadBoxes(std::string* errors) {
    std::vector<Box> boxes;
    for (const std::string& line : DataLines("text_boxes.tsv")) {
        const std::vector<std::string> c = Split(line, '\t');
        if (!c.empty() && c[0] == "keys") continue;
        Box b;
        char* end = nullptr;
        bool ok = c.size() == 7;
        if (ok) {
            for (const std::string& p : Split(c[0], ' '))
                if (!p.empty()) b.patterns.push_back(p);
            b.fontName = c[1];
            b.font = FontVariable(c[1]);
            b.scale = std::strtod(c[2].c_str(), &end);
            ok = b.font && end && *end == 0 && b.scale > 0 && !b.patterns.empty();
            b.wrap = c[3] == "-" ? -1 : int32_t(std::strtol(c[3].c_str(), &end, 10));
            ok = ok && (c[3] == "-" || (*end == 0 && b.wrap > 0));
            b.width = int32_t(std::strtol(c[4].c_str(), &end, 10));
            ok = ok && *end == 0 && b.width > 0;
            b.lines = int32_t(std::strtol(c[5].c_str(), &end, 10));
            ok = ok && *end == 0 && b.lines > 0;
            b.where = c[6];
        }
        if (!ok) {
            *errors += "text_boxes.tsv: the row \"" + line +
                       "\" does not read as keys, font, scale, wrap, width, lines, where\n";
            continue;
        }
        boxes.push_back(b);
    }
    return boxes;
}

// What of a box's texts in one language overflows it, a line each.
std::string Overflows(const Box& b, const std::vector<std::string>& keys,
                      const std::map<std::string, const char*>& texts, const std::string& file, TStringList* lines) {
    std::string problems;
    Text_SetFont(int32_t(script::GetGlobal(*b.font)));
    for (const std::string& pattern : b.patterns) {
        const Joined joined = Join(pattern);
        const auto lead = texts.find(joined.before);
        if (!joined.before.empty() && (lead == texts.end() || !lead->second)) continue;
        for (const std::string& key : keys) {
            if (!Matches(joined.pattern, key)) continue;
            const auto it = texts.find(key);
            if (it == texts.end() || !it->second) continue;  // the file test names it
            const std::string shown = joined.before.empty() ? std::string(it->second)
                                                            : std::string(lead->second) + joined.between + it->second;
            const int32_t width = int32_t(std::ceil(Text_GetWidth(shown.c_str(), b.wrap) * b.scale));
            Text_SplitLines(shown.c_str(), b.wrap, lines);
            const int32_t count = lines->count;
            TStringList_Clear(lines);
            const std::string at = file + " " + pattern.substr(0, pattern.size() - joined.pattern.size()) + key + ": ";
            if (width > b.width)
                problems += at + std::to_string(width) + " px wide, " + std::to_string(width - b.width) + " over the " +
                            std::to_string(b.width) + " px of " + b.where + "\n";
            if (count > b.lines)
                problems += at + std::to_string(count) + " lines where " + std::to_string(b.lines) + " fit, " +
                            b.where + "\n";
        }
    }
    return problems;
}

// Every text a speech bubble says (the crow's thought bubble in the shop,
// the menu's two chickens, the tutorial's eagle) is measured against its
// bubble: a row whose place is a bubble names it, so a new line for a bubble
// cannot go unmeasured.
TEST(GameTextFit, EveryTextABubbleSaysIsMeasuredAgainstABubble) {
    std::string errors;
    const std::vector<Box> boxes = ReadBoxes(&errors);
    ASSERT_EQ(errors, "");
    const std::vector<std::string> keys = ListedKeys();
    const char* const kSaid[] = {"crow_msg_*", "menu_msg_*", "challenge_msg_*", "tutorial_msg"};
    for (const char* said : kSaid) {
        int32_t named = 0;
        for (const std::string& key : keys) {
            if (!Matches(said, key)) continue;
            ++named;
            const bool measured = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                return b.where.find("bubble") != std::string::npos &&
                       std::any_of(b.patterns.begin(), b.patterns.end(),
                                   [&](const std::string& p) { return Join(p).before.empty() && Matches(p, key); });
            });
            EXPECT_TRUE(measured) << key << " is said in a bubble that no row of text_boxes.tsv measures";
        }
        EXPECT_GT(named, 0) << said << " names no key the game reads";
    }
}

// Every box's texts in every language, as the language option leaves the
// game: its layout applied (the fonts each language draws with) and its texts
// loaded; a text overflows by its widest line or by its lines.
TEST(GameTextFit, EveryTextFitsTheBoxItsScreenDrawsItInInEveryLanguage) {
    const std::vector<std::string> keys = ListedKeys();
    std::string errors;
    const std::vector<Box> boxes = ReadBoxes(&errors);
    ASSERT_EQ(errors, "");
    ASSERT_FALSE(boxes.empty());
    // Every row names keys the game reads, so a renamed key cannot leave a box empty.
    for (const Box& b : boxes)
        for (const std::string& p : b.patterns) {
            const Joined joined = Join(p);
            const auto named = [&](const std::string& k) { return Matches(joined.pattern, k); };
            if (std::none_of(keys.begin(), keys.end(), named))
                ADD_FAILURE() << "text_boxes.tsv: " << p << " names no key the game reads (" << b.where << ")";
            if (!joined.before.empty() && std::find(keys.begin(), keys.end(), joined.before) == keys.end())
                ADD_FAILURE() << "text_boxes.tsv: " << joined.before << " is no key the game reads (" << b.where << ")";
        }
    const std::string report = AtFirstFrame([&](CInstance* controller) {
        std::string problems;
        TStringList lines;
        for (int32_t language = 0; language < kLanguages; ++language) {
            std::map<std::string, const char*> texts;
            if (!ChooseLanguage(controller, language, &texts)) {
                problems += std::string(kFiles[language]) + ": no texts\n";
                continue;
            }
            for (const Box& b : boxes) problems += Overflows(b, keys, texts, kFiles[language], &lines);
        }
        TStringList_Destroy(&lines);
        return problems;
    });
    EXPECT_EQ(report, "ok\n");
}

}  // namespace text_fit
