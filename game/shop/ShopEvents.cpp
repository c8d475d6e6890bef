// The shop's event rows: each event runs its one script.
#include "game/common/EventRows.h"

// Connects the engine's object events to the shop's scripts. Each handler opens a Frame under its
// own name, then hands the instance pair, that frame and one row constant to event_rows::Run,
// which does the work. The handlers keep no state and decide nothing, so behaviour is changed in
// the script behind a row, not here. The function name carries the object, the event and its
// number, and the row constant must suit that same event. The frame is a local, so it stays open
// until Run has returned.
void tsl_Object_o_shop_fan_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopFanCreate);
}
// The fan shares the PauseStep row with the eyes, so a change to that row reaches both objects.
void tsl_Object_o_shop_fan_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_shop_eyes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEyesCreate);
}
void tsl_Object_o_shop_eyes_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEyesAlarm0);
}
// The eyes have no Step row of their own; their own work sits in the Create, Alarm 0 and animation
// end rows.
void tsl_Object_o_shop_eyes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
// Other event 7 is GameMaker's animation end, raised when the sprite runs past its last frame. The
// penguin, the crow and the eagle use it too.
void tsl_Object_o_shop_eyes_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEyesEnd);
}
void tsl_Object_o_shop_ice_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIceCreate);
}
// In GameMaker an object with a Draw event no longer draws its sprite by itself, so whatever
// should be seen of the ice must be drawn by this row.
void tsl_Object_o_shop_ice_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIceDraw);
}
// The chair uses the general SetDepth row instead of one named after it.
void tsl_Object_o_shop_penguin_chair_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SetDepth);
}
void tsl_Object_o_shop_penguin_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopPenguinCreate);
}
void tsl_Object_o_shop_penguin_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopPenguinAlarm0);
}
void tsl_Object_o_shop_penguin_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopPenguin);
}
void tsl_Object_o_shop_penguin_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopPenguinEnd);
}
void tsl_Object_o_ice_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::IcePartCreate);
}
void tsl_Object_o_ice_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::IcePart);
}
void tsl_Object_o_shop_crow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowCreate);
}
// The number in an alarm handler's name is the alarm slot. The crow uses slots 0 to 2, each with
// its own row, so swapping two rows would run the wrong work when a timer ends.
void tsl_Object_o_shop_crow_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowAlarm0);
}
void tsl_Object_o_shop_crow_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowAlarm1);
}
void tsl_Object_o_shop_crow_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowAlarm2);
}
void tsl_Object_o_shop_crow_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrow);
}
void tsl_Object_o_shop_crow_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowEnd);
}
void tsl_Object_o_shop_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunCreate);
}
void tsl_Object_o_shop_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGun);
}
void tsl_Object_o_shop_gun_price_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunPriceCreate);
}
// GameMaker raises Destroy when an instance is destroyed, but not when the room merely ends, so
// this row cannot be relied on for work due at a room change.
void tsl_Object_o_shop_gun_price_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunPriceDestroy);
}
void tsl_Object_o_shop_gun_price_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunPriceAlarm0);
}
void tsl_Object_o_shop_gun_price_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunPrice);
}
void tsl_Object_o_shop_gun_price_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGunPriceDraw);
}
// Create clears the four selected flags that the tile's Step reads, and picks the picture from the
// tile number; numbers other than 0 to 2 keep the object's own sprite.
void tsl_Object_o_shop_eagle_tile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagleTileCreate);
}
// The tile's Step has no pause check: it sets the image from the selected flags each time it runs,
// 1 if a flag is set and 0 if none is.
void tsl_Object_o_shop_eagle_tile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagleTile);
}
void tsl_Object_o_shop_eagle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagleCreate);
}
void tsl_Object_o_shop_eagle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagleAlarm0);
}
// Drives the steal counter, which stands still while the game is paused. It grows by 0.2 times
// Dtr() and goes back to 0 on reaching 48, so 47.9 plus 0.2 becomes 0, not 0.1.
void tsl_Object_o_shop_eagle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagle);
}
// The choice of the next look rolls 1 to 3 again until the sprite differs from the last look. If
// look 2 came last, a roll of 2 is thrown away and 1 or 3 is taken.
void tsl_Object_o_shop_eagle_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopEagleEnd);
}
void tsl_Object_o_shop_ice_price_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIcePriceCreate);
}
// The ice price has Create, Destroy, Step and Draw like the gun price, but no alarm handler.
void tsl_Object_o_shop_ice_price_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIcePriceDestroy);
}
void tsl_Object_o_shop_ice_price_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIcePrice);
}
void tsl_Object_o_shop_ice_price_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopIcePriceDraw);
}
// Must run before the first Step: it opens both timer gates and blanks the text, and Step would
// start no timer with the gates at 0.
void tsl_Object_o_shop_crow_text_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowTextBubbleCreate);
}
// Slot 0 is the bob. Step starts it again only after this handler has raised offset_move.
void tsl_Object_o_shop_crow_text_bubble_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowTextBubbleAlarm0);
}
// Slot 1 is the growth. One call lights one part, so a full bubble takes three rounds of Step and
// this alarm.
void tsl_Object_o_shop_crow_text_bubble_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowTextBubbleAlarm1);
}
// While the pause holds, this returns before starting timers, choosing a line or clearing the
// bubble.
void tsl_Object_o_shop_crow_text_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowTextBubble);
}
// Draws nothing until alarm 1 has lit a part, and has no pause check, so an open bubble stays
// visible while Step is held.
void tsl_Object_o_shop_crow_text_bubble_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopCrowTextBubbleDraw);
}
void tsl_Object_o_shop_artefact_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopArtefactCreate);
}
void tsl_Object_o_shop_artefact_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopArtefact);
}
void tsl_Object_o_shop_gift_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGiftCreate);
}
// As with the price tags, what Create sets up and must be undone with the instance belongs in this
// row.
void tsl_Object_o_shop_gift_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGiftDestroy);
}
void tsl_Object_o_shop_gift_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShopGift);
}
