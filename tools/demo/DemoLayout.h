// The demo game's compiled code, by row: the runner's function table and the
// demo data file agree on these positions (code index n is row n). Script 0
// is the first row.
#pragma once

enum DemoCode : int {
    kDemoHello = 0,     // script: greets with the game's name
    kDemoCount,         // adds one to the global demo_count
    kDemoRoomStart,     // tells which room starts, at which frame
    kDemoNextRoom,      // the same, then asks for the next room (the game ends after the last)
    kDemoEndGame,       // the same, then ends the game
    kDemoEndWithCount,  // ends the game with demo_count as the exit code
    kDemoGoodbye,       // game-end code: says how many frames ran
    kDemoKeeperCreate,     // o_keeper's Create: counts up its demo_counter, tells its id
    kDemoKeeperRoomStart,  // o_keeper's Room Start: counts up its demo_counter, tells the room
    kDemoListAndEnd,       // room creation code: tells the room and its instances, then ends the game
    kDemoCodeCount,
};

inline constexpr const char* kDemoCodeNames[kDemoCodeCount] = {
    "tsl_Script_DemoHello", "tsl_Demo_Count",         "tsl_Demo_RoomStart", "tsl_Demo_NextRoom",
    "tsl_Demo_EndGame",     "tsl_Demo_EndWithCount", "tsl_Demo_Goodbye",
    "tsl_Demo_KeeperCreate", "tsl_Demo_KeeperRoomStart", "tsl_Demo_ListAndEnd",
};

// The object the keeper rows belong to, and where its events sit.
inline constexpr const char* kDemoKeeperObject = "o_keeper";
inline constexpr int kDemoEventCreate = 0;      // event type Create
inline constexpr int kDemoEventOther = 7;       // event type Other ...
inline constexpr int kDemoOtherRoomStart = 4;   // ... subtype Room Start
