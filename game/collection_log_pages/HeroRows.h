// Where the rows of a hero's page stand: its name with the hit points, its
// gun's picture, the gun's name, and the description under the gun's name.
// The heroes from mods have their picture and gun name higher in Chinese,
// Korean and Japanese.
#pragma once

#include "game/collection_log_pages/PageFrame.h"

namespace hero_rows {

struct Rows {
    log_pages::Point name, picture, weapon, description;
};

// pictureY and weaponY: the picture's and the gun name's height in the page
// surface, before the scroll.
inline Rows Of(CInstance* self, bool cjk, double pictureY, double weaponY) {
    using log_pages::Anchor;
    return {Anchor(self, cjk, 4, 1, 150, 25), Anchor(self, cjk, 12, pictureY, 158, 44),
            Anchor(self, cjk, 23, weaponY, 171, 39), Anchor(self, cjk, 4, 17, 150, 42)};
}

}  // namespace hero_rows
