// The height in pixels of a collection-log entry's text in Korean, Japanese
// and Simplified Chinese, by category and entry, from fixed tables; the log
// pages those texts by it. Anything the tables do not list is 100.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "game/CollectionLogCalls.h"
#include "game/collection_log/LogTables.h"
#include "game/common/GameScript.h"

namespace log_text_size {

// Also the answer for an entry that is missing, not a number, negative or past its table's end, so
// a caller gets a usable height for bad input too.
constexpr double kDefault = 100;
// These are column indices, not the script's language numbers: Height turns 9 into 0, 10 into 1
// and anything else into 2. Their order must match the columns of Row and the elements of
// kArtefacts and kAbilities.
enum Language : int32_t { kKorean = 0, kJapanese = 1, kChinese = 2 };

// Artefacts and abilities hold only two heights above the default, 126 and
// 140: the entries of each, per language.
struct Entries {
    // Not owned: it points into one of the constexpr arrays below, which live as long as the
    // program.
    const int32_t* first;
    size_t count;
    // Takes the array by reference so that the count comes from its type and cannot drift from the
    // list. It is not explicit, so the tables below can name a bare array where an Entries is
    // expected.
    template <size_t N>
    constexpr Entries(const int32_t (&e)[N]) : first(e), count(N) {}
    // The empty list, written {} in kAbilities where a language has no entry of the taller height.
    // With a count of 0, In never touches the null pointer.
    constexpr Entries() : first(nullptr), count(0) {}
};
struct Listed {
    Entries tall, taller;  // 126 and 140
};
constexpr double kTall = 126, kTaller = 140;

// In scans these lists from front to back, so their ascending order only helps the reader.
constexpr int32_t kArtefactsKoTall[] = {1, 7, 15, 16, 17, 18, 24, 25, 37, 40, 42,
                                        43, 46, 52, 60, 61, 65, 66, 68, 72, 74};
constexpr int32_t kArtefactsKoTaller[] = {4, 5, 28, 30, 35, 44, 47, 69};
constexpr int32_t kArtefactsJpTall[] = {0,  1,  4,  8,  15, 16, 17, 19, 24, 25, 27, 31, 36, 43, 45, 46,
                                        47, 51, 53, 54, 57, 62, 63, 64, 65, 68, 69, 70, 71, 72, 74};
constexpr int32_t kArtefactsJpTaller[] = {5, 28, 30, 35, 37, 40, 42, 44, 60, 67};
constexpr int32_t kArtefactsZhTall[] = {1, 5, 17, 30, 35, 37, 60, 74};
constexpr int32_t kArtefactsZhTaller[] = {44};
constexpr int32_t kAbilitiesKoTall[] = {1, 10};
constexpr int32_t kAbilitiesKoTaller[] = {5};
constexpr int32_t kAbilitiesJpTall[] = {1, 3, 5, 9, 10, 11, 12, 13};
constexpr int32_t kAbilitiesZhTall[] = {13};

// Indexed by Language, so the rows must stay in the order Korean, Japanese, Chinese.
constexpr Listed kArtefacts[3] = {
    {kArtefactsKoTall, kArtefactsKoTaller},
    {kArtefactsJpTall, kArtefactsJpTaller},
    {kArtefactsZhTall, kArtefactsZhTaller},
};
constexpr Listed kAbilities[3] = {
    {kAbilitiesKoTall, kAbilitiesKoTaller},
    {kAbilitiesJpTall, {}},
    {kAbilitiesZhTall, {}},
};

// Korean, Japanese, Chinese, by entry.
using Row = double[3];
// The position of a row is its entry number, so a row put in the middle shifts every later entry.
// Entry 3 is {210, 210, 182}: 210 in Korean and Japanese, 182 in Chinese.
constexpr Row kWeapons[] = {
    {168, 168, 154}, {168, 168, 168}, {168, 168, 154}, {210, 210, 182}, {210, 210, 196}, {210, 210, 196},
    {210, 196, 168}, {238, 224, 196}, {182, 196, 182}, {182, 182, 168}, {182, 168, 168}, {182, 168, 154},
    {238, 210, 182}, {196, 182, 182}, {210, 196, 182}, {182, 182, 168}, {168, 168, 154}, {196, 196, 182},
    {238, 224, 210}, {210, 210, 182}, {182, 182, 168}, {182, 182, 168}, {196, 196, 182}, {168, 154, 154},
    {182, 182, 168}, {154, 154, 154}, {224, 224, 182}, {196, 196, 182}, {196, 182, 168}, {196, 182, 168},
    {182, 182, 168}, {182, 182, 154}, {182, 182, 168}, {168, 182, 168}, {182, 182, 168}, {182, 182, 168},
    {168, 182, 168}, {182, 196, 168}, {196, 210, 168}, {182, 196, 168}, {168, 168, 154}, {182, 182, 182},
    {168, 168, 154}, {182, 196, 168}, {210, 196, 182}, {182, 182, 168}, {182, 182, 182}, {224, 224, 196},
    {196, 196, 168}, {196, 182, 182}, {196, 196, 182}, {168, 182, 168}, {210, 210, 196}, {196, 210, 182},
    {210, 210, 196}, {182, 182, 168}, {196, 196, 182},
};
constexpr Row kCharacters[] = {
    {134, 134, 100}, {100, 100, 100}, {176, 176, 162}, {162, 162, 100}, {176, 176, 134},
    {100, 134, 100}, {100, 100, 100}, {148, 134, 100}, {100, 100, 100}, {176, 162, 148},
};
constexpr Row kEnemies[] = {
    {182, 168, 140}, {210, 196, 168}, {196, 168, 140}, {168, 140, 126}, {238, 196, 168}, {210, 168, 168},
    {196, 182, 154}, {196, 168, 154}, {168, 168, 140}, {196, 182, 154}, {196, 196, 154}, {196, 168, 140},
    {182, 182, 154}, {182, 168, 140}, {210, 182, 154}, {266, 238, 182}, {210, 196, 154}, {182, 168, 140},
    {196, 168, 140}, {182, 182, 154}, {224, 196, 168}, {210, 182, 154}, {182, 154, 140}, {154, 140, 126},
    {210, 182, 154}, {182, 154, 140}, {168, 154, 140}, {210, 182, 168}, {182, 168, 154}, {182, 168, 140},
    {182, 168, 154}, {168, 154, 140}, {196, 168, 154}, {182, 168, 154},
};
// The Chinese graveyard boss is 184, not 182.
constexpr Row kBosses[] = {
    {182, 168, 154}, {210, 196, 184}, {196, 182, 154}, {182, 182, 154}, {210, 196, 168}, {196, 168, 154},
};
// FromRows takes its bound from the table's size, so a dropped row would otherwise quietly turn
// the last entry into the default. This checks only the counts, not the order of rows.
static_assert(std::size(kWeapons) == 57 && std::size(kCharacters) == 10 && std::size(kEnemies) == 34 &&
              std::size(kBosses) == 6);

bool In(const Entries& entries, int32_t n) {
    for (size_t k = 0; k < entries.count; ++k)
        if (entries.first[k] == n) return true;
    return false;
}

// Artefact 5 is in the taller list for Korean and Japanese, giving 140, but in the tall list for
// Chinese, giving 126. Artefact 2 is in no list and gives 100.
double FromList(const Listed& list, const ScriptValue* entry) {
    // Entries never pass 300 rows of the log; any in-range number is looked up.
    const int32_t n = collection_log::EntryOf(entry, 300);
    if (n < 0) return kDefault;
    // The taller list is asked first, so it would win if an entry stood in both.
    if (In(list.taller, n)) return kTaller;
    if (In(list.tall, n)) return kTall;
    return kDefault;
}

// N is deduced from the table, so the range check always fits the rows it guards. For the 57
// weapons, entry 56 is the last row and entry 57 gives the default.
template <size_t N>
double FromRows(const Row (&rows)[N], const ScriptValue* entry, Language language) {
    const int32_t n = collection_log::EntryOf(entry, static_cast<int32_t>(N));
    return n < 0 ? kDefault : rows[n][language];
}

// Category 6, entry 1, language 6 picks column 2 of the second boss row, 184. Each argument may be
// null: a null language selects the Chinese column, a null category or entry ends at the default.
double Height(const ScriptValue* category, const ScriptValue* entry, const ScriptValue* language) {
    using collection_log::Is;
    // Only 6 reaches the Chinese table from the game; any other number does too.
    const Language l = Is(language, 9) ? kKorean : Is(language, 10) ? kJapanese : kChinese;
    if (Is(category, 1)) return FromList(kArtefacts[l], entry);
    if (Is(category, 2)) return FromList(kAbilities[l], entry);
    if (Is(category, 3)) return FromRows(kWeapons, entry, l);
    if (Is(category, 4)) return FromRows(kCharacters, entry, l);
    if (Is(category, 5)) return FromRows(kEnemies, entry, l);
    if (Is(category, 6)) return FromRows(kBosses, entry, l);
    return kDefault;  // items, and anything else
}

}  // namespace log_text_size

ScriptValue* tsl_Script_GetLogTextSize(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const collection_log::GetLogTextSizeParams params(argc, args);
    script::Frame frame(__func__);
    frame.Line(1);
    // The result depends on the three arguments alone. Paging in MakeLogStrings stores it in
    // log_text_size and then works out the number of pages from it.
    result->SetReal(log_text_size::Height(params.category(), params.entry(), params.language()));
    return result;
}
