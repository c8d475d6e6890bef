// Requests to the game's servers that need more of the engine than the
// script built-ins give: the score server's replies are bounded.
#include "game/common/ServerSettings.h"

#include "engine/system/HttpClient.h"

namespace serversettings {

double PostToScoreServer(CInstance* self, CInstance* other, const std::string& url, const std::string& body) {
    const double id = script::BuiltinReal(self, other, game::builtin::http_post_string, url.c_str(), body.c_str());
    // Set before the next frame, so no reply can have been handed over yet.
    if (id >= 0) HTTP_LimitResponse(static_cast<int32_t>(id), kScoreReplyMostBytes);
    return id;
}

}  // namespace serversettings
