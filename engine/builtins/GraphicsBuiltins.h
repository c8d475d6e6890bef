// The graphics module's registrar: the display and window built-ins (and,
// as their subsystems come, the module's drawing built-ins) in their call
// numbering order.
#pragma once

// Adds the module's names to the built-in table.
void Function_Graphics_Init();

// The module's blocks that live beside their routines, in the order the
// registrar calls them.
void GraphicsRows_TextureCoordinates();     // sprite/background/font uvs and textures, texture_*
void GraphicsRows_DrawSelfSprite();         // draw_self, draw_sprite
void GraphicsRows_SpriteBackgroundDraws();  // the other draw_sprite_* and the draw_background* forms
void GraphicsRows_LegacyTiles();            // tile_* and tile_layer_*
void GraphicsRows_Surfaces();               // surface_*, draw_surface*, surface saves, reads and copies
void GraphicsRows_SkeletonsBeforeBlend();   // skeleton_* up to draw_skeleton_collision
void GraphicsRows_SkeletonsAfterBlend();    // skeleton_animation_list ... skeleton_find_slot
