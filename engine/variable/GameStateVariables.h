// The process-wide values behind the game-state built-in variables (score,
// lives, health, their display switches and captions, the room transition)
// and the other engine globals that scripts and the drag-and-drop actions
// read and write directly (cursor sprite, font texture page size).
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

struct GameStateValues {
    int32_t transitionKind = 0;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    uint8_t showScore = 1;
    uint8_t showScoreSet = 0;  // show_score was written; kept in saved games
    uint8_t showLives = 0;
    uint8_t showHealth = 0;
    // Each caption holds one reference; null until GameState_Init.
    SharedString* captionScore = nullptr;
    SharedString* captionLives = nullptr;
    SharedString* captionHealth = nullptr;
};

inline GameStateValues g_GameState;
inline int32_t g_CursorSprite = -1;  // sprite drawn as the mouse cursor, -1 none
inline constexpr int32_t kDefaultFontTexturePageSize = 1024;
inline int32_t g_FontTexturePageSize = kDefaultFontTexturePageSize;

// The start-up values: captions "Score: '", "Lives: " and "Health: ", score 0,
// show_score 1 (not marked as set), lives -1, show_lives 0, health 100,
// show_health 0, transition kind 0, cursor sprite -1. Captions already held
// are released first.
void GameState_Init();
// Releases the captions (the common state's shut-down).
void GameState_Shutdown();
// What every game (re)start resets: score 0, lives -1, transition kind 0.
void GameState_ResetForStart();

// Replaces a caption with a new reference to the string (null clears it); the
// caption that is replaced gives up its reference.
void GameState_SetCaption(SharedString*& caption, SharedString* text);
