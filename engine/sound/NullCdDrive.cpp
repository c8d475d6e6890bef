// The CD back-end with no drive: every command's reply is empty.
#include "engine/sound/NullCdDrive.h"

namespace {

void Send(const char*, char* reply, int32_t replySize) {
    if (reply && replySize > 0) reply[0] = '\0';
}

const CdMediaBackend kBackend = {Send};

}  // namespace

const CdMediaBackend* NullCdDrive_Backend() { return &kBackend; }
