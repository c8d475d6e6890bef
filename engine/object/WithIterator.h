// The `with` iterator of compiled game code: runs a block once for each
// instance a selector chooses, with self set to that instance and other to the
// self outside the block, and the runtime's temporary instance list that
// collects an object's instances (shared with the bytecode's pushenv).
//
// Compiled code calls: n = With_Begin(...); when n > 0 run the body, then run
// it again while With_Next(...) is true; finally With_End(...), on every path.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"

struct WithIterator {
    CInstance* savedSelf;
    CInstance* savedOther;
    // The instances still to visit, a memory-manager block: entry 0 is null
    // and entry k holds the instance visited after the one in entry k + 1.
    CInstance** array;
    CInstance** cursor;  // one past the next entry to visit
};

// Saves self and other and chooses the instances: -1 and -6 self, -2 other
// (self and other swap), -3 every usable instance of the current room, 100000
// and above one instance by id, 0 to 99999 the object's instances and those of
// its descendants, then this step's changed-object and activated instances of
// that object. The first instance to visit becomes self and the saved self
// becomes other. Returns how many instances the block visits: 0 none, -1 for
// a selector that cannot be iterated (-4, -5, -7).
int32_t With_Begin(WithIterator& it, CInstance*& self, CInstance*& other, int32_t selector);
// Makes the next instance self; false when every instance has been visited.
// The instances come from the last one collected to the first; whether they
// are destroyed or deactivated is tested only by With_Begin.
bool With_Next(WithIterator& it, CInstance*& self);
// Frees the instance array and restores self and other.
void With_End(WithIterator& it, CInstance*& self, CInstance*& other);

// ---------------------------------------------------------------------------
// The temporary instance list: an intrusive circular list through each
// instance's withLink. Main thread only.

void TempInstanceList_Clear();
// Appends the instance; one already on the list moves to the end.
void TempInstanceList_Append(CInstance* instance);
int32_t TempInstanceList_Count();
// The first instance, or null when the list is empty.
CInstance* TempInstanceList_First();
// The instance after this one, or null at the end.
CInstance* TempInstanceList_Next(const CInstance* instance);
