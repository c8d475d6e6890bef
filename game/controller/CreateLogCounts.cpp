// The collection log's entry counts, locked counts and pages per kind, the
// popup counters, the detail-page texts and the general statistics.
#include "game/controller/ControllerCreateLate.h"

namespace controller {

void CreateLogCounts(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    late::Lines line(frame, 515, 630);

    line(), SetGlobal(var::popup_collectibles_index, 0);
    line(), Set(self, var::collectible_state, -1);
    line(), Set(self, var::log_position, 0);
    // Items, artefacts, abilities, weapons, characters, enemies, bosses, general.
    const double count[] = {77, 75, 14, 57, 10, 34, 6, 0};
    for (int32_t k = 0; k < 8; ++k) line(), Set(self, var::collectibles_count, count[k], k);
    const double locked[] = {5, 11, 5, 14, 5};
    for (int32_t k = 0; k < 5; ++k) line(), Set(self, var::collectibles_locked, locked[k], k);

    // Twelve entries a page; a kind without entries still has one page.
    line.At(531);
    for (double k = 0; Le(k, 7); k += 1) {
        frame.Line(532);
        const int32_t index = static_cast<int32_t>(k);
        Value c;
        Read(self, var::collectibles_count.slot, *c, index);
        Value most;
        Builtin(self, other, most, builtin::max, 1, c);
        Value pages;
        Builtin(self, other, pages, builtin::ceil, most.Real() / 12.0);
        Write(self, var::collectibles_pages.slot, *pages, index);
        frame.Line(531);
    }

    line.At(534), late::SetText(self, var::log_custom_char_num, "");
    line(), late::SetText(self, var::log_custom_char_des, "");
    line(), Set(self, var::log_custom_char_wep, -4);
    line(), late::SetText(self, var::log_custom_char_wep_name, "");

    // Popup menus and the leaderboard popup.
    line.At(539), SetGlobal(var::collectibles_page_current, 0);
    line(), Set(self, var::popup_menu_index_count, 0);
    line(), Set(self, var::popup_menu_h_index_count, 0);
    line(), Set(self, var::popup_menu_index_show, 0);
    line(), SetGlobal(var::leaderboard_popup, 0);
    line(), SetGlobal(var::leaderboard_popup_max, 2);

    // The detail page of a log entry: one space until an entry fills it.
    line.At(562), late::SetText(self, var::log_name, " ");
    line(), late::SetText(self, var::log_des, " ");
    line(), late::SetText(self, var::log_unlock_msg, " ");
    // The controller's own flag, not the global lock grid of the same name.
    line(), Set(self, var::log_locked, 0);
    for (const VariableRefEntry* v :
         {&var::log_collected, &var::log_hp, &var::log_encounters, &var::log_kills, &var::log_hits, &var::log_deaths,
          &var::log_a_value, &var::log_cooldown, &var::log_bullets, &var::log_damage, &var::log_reload,
          &var::log_distance, &var::log_speed})
        line(), late::SetText(self, *v, " ");
    line(), late::SetText(self, var::full_log_des, "");
    line(), Set(self, var::log_text_set, 0);
    line(), Set(self, var::log_text_size, 1);
    line(), Set(self, var::log_text_pages, 0);
    line(), Set(self, var::log_text_current_page, 0);
    line(), Set(self, var::log_text_page_offset, 0);

    // The texts of the general statistics pages.
    line.At(589);
    bool first = true;
    const auto texts = [&](const VariableRefEntry& v, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (!first) line();
            first = false;
            late::SetText(self, v, " ", i);
        }
    };
    texts(var::items_stats, 4);
    texts(var::artefacts_stats, 4);
    texts(var::abilities_stats, 4);
    texts(var::weapons_stats, 4);
    texts(var::char_stats, 1);
    texts(var::enmies_stats, 3);
    line(), Set(self, var::bosses_stats, 0, 0);
    line(), Set(self, var::bosses_stats, 0, 1);
    line(), late::SetText(self, var::bosses_stats, " ", 2);
    line.At(626), Set(self, var::other_stats, 4);
    line.At(628);
    for (double i = 0; Lt(i, Get(self, var::other_stats)); i += 1) Set(self, var::other_stat, 0, int32_t(i));
}

}  // namespace controller
