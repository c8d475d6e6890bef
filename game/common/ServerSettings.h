// The game's servers are settings of the environment it runs in: a bare host
// (with its port, if any) is asked over HTTPS; a setting that names its own
// scheme keeps it, so a test can point the game at a plain local server. The
// game knows no server of its own.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace serversettings {

// The server's address from the environment variable `setting`, without a
// trailing "/"; "" when it is not set.
inline std::string ServerAddress(CInstance* self, CInstance* other, const char* setting) {
    script::Value value;
    script::Builtin(self, other, value, game::builtin::environment_get_variable, setting);
    const char* text = value->Kind() == kKindString ? value->GetStringText() : nullptr;
    std::string address = text ? text : "";
    while (!address.empty() && address.back() == '/') address.pop_back();
    if (address.empty()) return address;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) address = "https://" + address;
    return address;
}

// The longest reply taken from the score server: its board document carries
// ten rows, so a longer reply is no board; it fails unread.
inline constexpr int64_t kScoreReplyMostBytes = 1 << 20;

// Posts the form `body` to `url` on the score server (http_post_string) with
// the reply bounded to kScoreReplyMostBytes; the request id, or -1.
double PostToScoreServer(CInstance* self, CInstance* other, const std::string& url, const std::string& body);

// The longest reply taken from a seed server: its seed text is 29 characters,
// 40 in base64; the rest leaves room for what a server writes after them,
// which is not read. A longer reply is no seed: it fails unread, and the
// failure is handled as any failed seed reply.
inline constexpr int64_t kSeedReplyMostBytes = 4096;

// Asks the seed server at `url` (http_get) with the reply bounded to
// kSeedReplyMostBytes; the request id, or -1.
double AskSeedServer(CInstance* self, CInstance* other, const char* url);

// The longest reply taken from the statistics server. Its reply is never
// read, but a bound of nothing would fail every report the server answers at
// all, with an error line for a report that arrived; a short answer passes,
// and a longer one is cut at its first piece.
inline constexpr int64_t kStatisticsReplyMostBytes = 4096;

// Posts the run-statistics form `body` to `url` (http_post_string) with the
// reply bounded to kStatisticsReplyMostBytes; the request id, or -1.
double PostToStatisticsServer(CInstance* self, CInstance* other, const std::string& url, const std::string& body);

}  // namespace serversettings
