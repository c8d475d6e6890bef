// The demo game's descriptions.
#include "tools/demo/DemoGame.h"

#include "tools/datafile/WriteResources.h"

// Turns a compact setup, which names code by row number, into the full description the data file
// writer takes. Header, code names and optional parts go straight into the description, while
// scripts, objects and rooms are gathered in separate sections and added at the end. The two setup
// builders below supply ready-made input, and the write function runs description and writer in
// one go.
GameDescription DemoGame_Describe(const DemoGameSetup& setup) {
    GameDescription d;
    d.header.gameName = setup.name;
    d.header.projectName = setup.name;
    d.header.debugByte = setup.debugByte;
    d.header.infoFlags = setup.infoFlags;
    // Every row is named, used or not, because a code index is a row position; skipping one would
    // shift all later rows against the function table.
    for (int i = 0; i < kDemoCodeCount; ++i) d.codeNames.emplace_back(kDemoCodeNames[i]);
    auto names = [](const std::vector<int>& rows) {
        std::vector<std::string> out;
        for (int r : rows) out.emplace_back(kDemoCodeNames[r]);
        return out;
    };
    // With no rows the field keeps its default, so the setup asks for no such code.
    if (!setup.globalInit.empty()) d.globalInitCode = names(setup.globalInit);
    if (!setup.gameEnd.empty()) d.gameEndCode = names(setup.gameEnd);
    if (!setup.constants.empty()) {
        // The options must exist before the constants can be stored through them.
        d.options = OptionsDesc{};
        d.options->constants = setup.constants;
    }

    ResourceSections sections;
    ScriptDesc hello;
    hello.name = "Hello";
    sections.scripts.push_back(hello);
    for (const DemoObject& o : setup.objects) {
        ObjectDesc object;
        object.name = o.name;
        object.persistent = o.persistent;
        for (const DemoEvent& e : o.events) {
            ObjectEventDesc event;
            event.type = e.type;
            event.subtype = e.subtype;
            // Row 0 is a valid code, so only a negative row means that the event has none.
            if (e.code >= 0) event.code = CodeRef(kDemoCodeNames[e.code]);
            object.events.push_back(event);
        }
        sections.objects.push_back(object);
    }
    for (const DemoRoom& r : setup.rooms) {
        RoomDesc room;
        room.name = r.name;
        room.speed = r.speed;
        room.width = r.width;
        room.height = r.height;
        if (r.creationCode >= 0) room.creationCode = CodeRef(kDemoCodeNames[r.creationCode]);
        sections.rooms.push_back(room);
        d.header.roomOrder.push_back(r.name);
    }
    // Placed instances take ids after the header's last instance id, in order.
    int32_t nextId = static_cast<int32_t>(d.header.lastInstanceId);
    for (const DemoPlacement& p : setup.placements) {
        RoomInstanceDesc instance;
        instance.x = 32;
        instance.y = 32;
        instance.object = ResourceRef(p.object);
        // Counting up first gives the first placement the id after the header's last one: after
        // 100000 come 100001, 100002 and so on.
        instance.id = ++nextId;
        // Rooms are found by name, so they must all be in the sections by now. A placement that
        // matches no room is not stored, yet its id stays used.
        for (RoomDesc& room : sections.rooms)
            if (room.name == p.room) room.instances.push_back(instance);
    }
    AddResourceSections(d, sections);
    return d;
}

DemoGameSetup DemoGame_Standard() {
    DemoGameSetup setup;
    setup.globalInit = {kDemoHello, kDemoCount};
    setup.gameEnd = {kDemoGoodbye};
    setup.rooms = {
        {"r_swamp", 30, 640, 480, kDemoNextRoom},
        {"r_graveyard", 30, 640, 480, kDemoNextRoom},
        {"r_forest", 30, 800, 480, kDemoNextRoom},
        {"r_lake", 30, 800, 600, kDemoEndGame},
    };
    return setup;
}

// Only describes the object; to appear in a game it must be added to the setup's objects and also
// placed in a room under the same name.
DemoObject DemoGame_Keeper() {
    DemoObject keeper;
    keeper.name = kDemoKeeperObject;
    keeper.persistent = true;
    keeper.events = {{kDemoEventCreate, 0, kDemoKeeperCreate}, {kDemoEventOther, kDemoOtherRoomStart, kDemoKeeperRoomStart}};
    return keeper;
}

bool DemoGame_Write(const DemoGameSetup& setup, const std::string& path, std::string* errors) {
    return WriteGameDataFile(DemoGame_Describe(setup), path, errors);
}
