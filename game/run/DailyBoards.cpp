// The daily run's board after a switch: the panel's title at once, and its
// rows asked of the game's score server (the build without Steam) or of
// Steam's leaderboard named by the run's date. The answer comes later in the
// controller's asynchronous events, matched by the request id kept here.
//
// The score server's address is the setting QUILLFRAY_SCORE_SERVER; without
// it nothing is asked.
#include <string>

#include "game/common/FormValue.h"
#include "game/common/GameScript.h"
#include "game/common/RunTexts.h"
#include "game/common/ServerSettings.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr const char* kScoreServerSetting = "QUILLFRAY_SCORE_SERVER";
constexpr const char* kScorePath = "/getScore.php";

enum Board { kGlobal, kTopTen, kFriends };

Board BoardOf(double type) {
    if (script::Eq(type, 1)) return kTopTen;
    if (script::Eq(type, 2)) return kFriends;
    return kGlobal;
}

void AskScoreServer(CInstance* self, CInstance* other, Board board) {
    using namespace script;
    if (board == kFriends) return;  // the score server keeps no friends
    const std::string server = serversettings::ServerAddress(self, other, kScoreServerSetting);
    if (server.empty()) return;
    Value id;
    Read(self, var::df_user_id.slot, *id);
    std::string body = board == kTopTen ? "type=top10&uid=" : "type=global&uid=";
    formvalue::AppendFormValue(body, runtexts::TextOf(self, other, id.Get()));
    const std::string url = server + kScorePath;
    Set(self, var::lb_score_id, serversettings::PostToScoreServer(self, other, url, body));
}

void AskSteam(CInstance* self, CInstance* other, Board board) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    Value date;
    Read(self, var::server_seed_date.slot, *date);
    const std::string name = runtexts::TextOf(self, other, date.Get()) + "_daily";
    Value request;
    if (board == kTopTen)
        Builtin(self, other, request, builtin::steam_download_scores, name.c_str(), 1, 10);
    else if (board == kFriends)
        Builtin(self, other, request, builtin::steam_download_friends_scores, name.c_str());
    else
        Builtin(self, other, request, builtin::steam_download_scores_around_user, name.c_str(), -4, 5);
    Write(self, var::steam_lb_score_id.slot, request.Get());
}

}  // namespace

// Right after a press switched daily_board_type.
void DailyBoardRequest(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    Frame frame("tsl_Script_GameState");
    frame.Line(2);
    const Board board = BoardOf(Get(self, var::daily_board_type));
    const char* key = board == kTopTen ? "top_10" : board == kFriends ? "friends_leaderboard" : "global_leaderboard";
    const Value title((" / " + runtexts::LanText(self, other, key)).c_str());
    Write(self, var::daily_board_text.slot, title.Get());
    frame.Line(3);
    if (Ne(GetGlobal(var::drm_free), 0))
        AskScoreServer(self, other, board);
    else
        AskSteam(self, other, board);
}

}  // namespace runstate
