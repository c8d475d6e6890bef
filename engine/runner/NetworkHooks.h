// The network module's places in the frame and at shut-down. The socket
// table is not part of this engine yet, so both do nothing beyond their probe.
#pragma once

// Once per frame, right after the Begin Step events.
void Network_Poll();
// Once at shut-down: closes every socket and server still open.
void Network_DestroyAll();
