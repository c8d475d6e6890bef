// Built-ins of services that exist only on other platforms (store achievements
// and leaderboards, advertising, analytics, cloud saving, phone tiles, console
// accounts, push notifications, in-app purchase). Here they check their
// arguments, answer a fixed value or a console line, and reach no network, so a
// game written for several platforms runs unchanged.
#pragma once

#include <cstdint>

struct ScriptValue;

// The families the platform registrar adds with its own built-ins, in this
// order: achievements and leaderboards, advertising and rating, analytics,
// cloud saving, phone tiles, clickables, then the console families.
void ServiceStubs_Register();
// The in-app-purchase family (the platform registrar calls it first).
void IAP_RegisterFunctions();
// The Windows 8 and UWP tile families.
void Win8_RegisterFunctions();
// The push family; prints "InitPushFunctions..." on the debug console first.
void Push_RegisterFunctions();

// The completion a platform's cloud service would call with a request record:
// posts the cloud event (67) with its map. Nothing calls it on this platform.
// Its shape is the asynchronous list's completion handler.
struct HttpRequestContext;
int32_t CloudAsync_Complete(HttpRequestContext* record, void* userData, int32_t* mapOut);

// The help-desk address the deprecated in-app-purchase routines print.
const char* ServiceStubs_HelpDeskAddress();
