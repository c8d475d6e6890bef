// Requests to the game's servers that need more of the engine than the
// script built-ins give: every reply is bounded by what it may hold.
#include "game/common/ServerSettings.h"

#include "engine/system/HttpClient.h"

namespace serversettings {

namespace {

// Set before the next frame, so no reply can have been handed over yet.
double Bounded(double id, int64_t mostBytes) {
    if (id >= 0) HTTP_LimitResponse(static_cast<int32_t>(id), mostBytes);
    return id;
}

}  // namespace

double PostToScoreServer(CInstance* self, CInstance* other, const std::string& url, const std::string& body) {
    return Bounded(script::BuiltinReal(self, other, game::builtin::http_post_string, url.c_str(), body.c_str()),
                   kScoreReplyMostBytes);
}

double AskSeedServer(CInstance* self, CInstance* other, const char* url) {
    return Bounded(script::BuiltinReal(self, other, game::builtin::http_get, url), kSeedReplyMostBytes);
}

double PostToStatisticsServer(CInstance* self, CInstance* other, const std::string& url, const std::string& body) {
    return Bounded(script::BuiltinReal(self, other, game::builtin::http_post_string, url.c_str(), body.c_str()),
                   kStatisticsReplyMostBytes);
}

}  // namespace serversettings
