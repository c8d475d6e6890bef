// The shop's 40 objects: the events each has of its own, each running its
// one script under line 2 of its event function, and none a pre-create
// (each takes its parents' events). The objects are made in the shop room
// the real generator built, as their creators make them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/common/EventBindingSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace shop_catalogue {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_shop_wall_00", {}},
        {"o_shop_wall_bottom", {}},
        {"o_shop_wall_left", {}},
        {"o_shop_wall_right", {}},
        {"o_shop_wall_top", {}},
        {"o_shop_lamp_right", {}},
        {"o_shop_lamp_right_shadow", {}},
        {"o_shop_lamp_left", {}},
        {"o_shop_lamp_left_shadow", {}},
        {"o_shop_lamp_top", {}},
        {"o_shop_lamp_top_shadow", {}},
        {"o_shop_lamp_light", {}},
        {"o_shop_crow_chair", {}},
        {"o_shop_crow_things", {}},
        {"o_shop_fan", {{"Create_0", "ShopFanCreate"}, {"Step_0", "PauseStep"}}},
        {"o_shop_eyes", {{"Create_0", "ShopEyesCreate"}, {"Alarm_0", "ShopEyesAlarm0"}, {"Step_0", "PauseStep"}, {"Other_7", "ShopEyesEnd"}}},
        {"o_shop_ice_puddle", {}},
        {"o_shop_ice", {{"Create_0", "ShopIceCreate"}, {"Draw_0", "ShopIceDraw"}}},
        {"o_shop_ice_outline", {}},
        {"o_shop_penguin_chair", {{"Create_0", "SetDepth"}}},
        {"o_shop_penguin_chair_handle", {}},
        {"o_shop_penguin_chair_shadow", {}},
        {"o_shop_penguin", {{"Create_0", "ShopPenguinCreate"}, {"Alarm_0", "ShopPenguinAlarm0"}, {"Step_0", "ShopPenguin"}, {"Other_7", "ShopPenguinEnd"}}},
        {"o_ice_part", {{"Create_0", "IcePartCreate"}, {"Step_0", "IcePart"}}},
        {"o_shop_crow", {{"Create_0", "ShopCrowCreate"}, {"Alarm_0", "ShopCrowAlarm0"}, {"Alarm_1", "ShopCrowAlarm1"}, {"Alarm_2", "ShopCrowAlarm2"}, {"Step_0", "ShopCrow"}, {"Other_7", "ShopCrowEnd"}}},
        {"o_shop_crow_shadow", {}},
        {"o_shop_crow_outline", {}},
        {"o_shop_eagle_table_bottom", {}},
        {"o_shop_eagle_table_shadow", {}},
        {"o_shop_eagle_table_top", {}},
        {"o_shop_gun", {{"Create_0", "ShopGunCreate"}, {"Step_0", "ShopGun"}}},
        {"o_shop_gun_price", {{"Create_0", "ShopGunPriceCreate"}, {"Destroy_0", "ShopGunPriceDestroy"}, {"Alarm_0", "ShopGunPriceAlarm0"}, {"Step_0", "ShopGunPrice"}, {"Draw_0", "ShopGunPriceDraw"}}},
        {"o_shop_eagle_tile", {{"Create_0", "ShopEagleTileCreate"}, {"Step_0", "ShopEagleTile"}}},
        {"o_shop_eagle", {{"Create_0", "ShopEagleCreate"}, {"Alarm_0", "ShopEagleAlarm0"}, {"Step_0", "ShopEagle"}, {"Other_7", "ShopEagleEnd"}}},
        {"o_shop_ice_price", {{"Create_0", "ShopIcePriceCreate"}, {"Destroy_0", "ShopIcePriceDestroy"}, {"Step_0", "ShopIcePrice"}, {"Draw_0", "ShopIcePriceDraw"}}},
        {"o_shop_ice_price_shadow", {}},
        {"o_shop_crow_text_bubble", {{"Create_0", "ShopCrowTextBubbleCreate"}, {"Alarm_0", "ShopCrowTextBubbleAlarm0"}, {"Alarm_1", "ShopCrowTextBubbleAlarm1"}, {"Step_0", "ShopCrowTextBubble"}, {"Draw_0", "ShopCrowTextBubbleDraw"}}},
        {"o_shop_artefact", {{"Create_0", "ShopArtefactCreate"}, {"Step_0", "ShopArtefact"}}},
        {"o_shop_gift", {{"Create_0", "ShopGiftCreate"}, {"Destroy_0", "ShopGiftDestroy"}, {"Step_0", "ShopGift"}}},
        {"o_shop_gift_shadow", {}},
    };
    return bindings;
}

// Every object has the events the catalogue gives it and no more, and its
// parents' where it has none of its own; 48 functions in all, each a script event.
TEST(ShopEventRows, EachObjectsEventsRunTheirOneScriptUnderLineTwoAndItTakesItsParentsEvents) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    EXPECT_EQ(eventbinding::RunAll(Bindings(), [](CInstance* c) { gentest::Build(c, gentest::Spec(7, 1, 0, 2, 2)); }),
              expected);
    EXPECT_EQ(Bindings().size(), 40u);
    EXPECT_EQ(functions, 48u);
}

}  // namespace shop_catalogue
