// The Steam subsystems behind the steam_* built-ins: user stats and
// leaderboards, remote storage and Workshop publishing, Workshop items,
// screenshots, friends and overlay. Each has its start and stop (run by Steam
// start-up and shut-down); the built-in routines below run only while Steam
// is initialised (the built-in table answers the "not initialised" values).
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

#define STEAM_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// ---------------------------------------------------------------------------
// User stats and achievements

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
bool Steam_StatsReceived();
// One store: true when the library accepted it.
bool Steam_StoreStats();

STEAM_BUILTIN(F_SteamStatsReady);
STEAM_BUILTIN(F_SteamSetAchievement);
STEAM_BUILTIN(F_SteamClearAchievement);
STEAM_BUILTIN(F_SteamGetAchievement);
STEAM_BUILTIN(F_SteamSetStatInt);
STEAM_BUILTIN(F_SteamSetStatFloat);
STEAM_BUILTIN(F_SteamSetStatAvgRate);
STEAM_BUILTIN(F_SteamGetStatInt);
STEAM_BUILTIN(F_SteamGetStatFloat);
STEAM_BUILTIN(F_SteamResetAllStats);
STEAM_BUILTIN(F_SteamResetAllStatsAchievements);

// ---------------------------------------------------------------------------
// Leaderboards (owned by the user-stats subsystem)

void Leaderboard_TableCreate();
// Frees the table and every queued request.
void Leaderboard_TableFree();
int32_t Leaderboard_RowCount();
int32_t Leaderboard_QueuedCount();
// Upload post ids count from 1 again (a process counts them once; tests start over).
void Leaderboard_ResetPostIds();

STEAM_BUILTIN(F_SteamCreateLeaderboard);
STEAM_BUILTIN(F_SteamUploadScore);
STEAM_BUILTIN(F_SteamUploadScoreExt);
STEAM_BUILTIN(F_SteamUploadScoreBuffer);
STEAM_BUILTIN(F_SteamUploadScoreBufferExt);
STEAM_BUILTIN(F_SteamDownloadScores);
STEAM_BUILTIN(F_SteamDownloadScoresAroundUser);
STEAM_BUILTIN(F_SteamDownloadFriendsScores);

// ---------------------------------------------------------------------------
// Remote storage and Workshop publishing

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
bool Steam_PublishInProgress();

STEAM_BUILTIN(F_SteamIsCloudEnabledForAccount);
STEAM_BUILTIN(F_SteamIsCloudEnabledForApp);
STEAM_BUILTIN(F_SteamGetQuotaTotal);
STEAM_BUILTIN(F_SteamGetQuotaFree);
STEAM_BUILTIN(F_SteamFileExists);
STEAM_BUILTIN(F_SteamFilePersisted);
STEAM_BUILTIN(F_SteamFileSize);
STEAM_BUILTIN(F_SteamFileDelete);
STEAM_BUILTIN(F_SteamFileWrite);
STEAM_BUILTIN(F_SteamFileWriteFile);
STEAM_BUILTIN(F_SteamFileRead);
STEAM_BUILTIN(F_SteamFileShare);
STEAM_BUILTIN(F_SteamPublishWorkshopFile);

// ---------------------------------------------------------------------------
// Workshop items

void Steam_UGC_Init();
void Steam_UGC_Shutdown();
// Adds an installed item's folder to the file-access whitelist.
void Ugc_WhitelistItemFolder(uint64_t id);

STEAM_BUILTIN(F_SteamUgcNumSubscribedItems);
STEAM_BUILTIN(F_SteamUgcGetSubscribedItems);
STEAM_BUILTIN(F_SteamUgcGetItemInstallInfo);
STEAM_BUILTIN(F_SteamUgcGetItemUpdateInfo);
STEAM_BUILTIN(F_SteamUgcGetItemUpdateProgress);
STEAM_BUILTIN(F_SteamUgcCreateQueryUser);
STEAM_BUILTIN(F_SteamUgcCreateQueryUserEx);
STEAM_BUILTIN(F_SteamUgcCreateQueryAll);
STEAM_BUILTIN(F_SteamUgcCreateQueryAllEx);
STEAM_BUILTIN(F_SteamUgcQueryAddRequiredTag);
STEAM_BUILTIN(F_SteamUgcQueryAddExcludedTag);
STEAM_BUILTIN(F_SteamUgcQuerySetReturnLongDescription);
STEAM_BUILTIN(F_SteamUgcQuerySetReturnTotalOnly);
STEAM_BUILTIN(F_SteamUgcQuerySetAllowCachedResponse);
STEAM_BUILTIN(F_SteamUgcQuerySetCloudFilenameFilter);
STEAM_BUILTIN(F_SteamUgcQuerySetMatchAnyTag);
STEAM_BUILTIN(F_SteamUgcQuerySetSearchText);
STEAM_BUILTIN(F_SteamUgcQuerySetRankedByTrendDays);
STEAM_BUILTIN(F_SteamUgcSendQuery);
STEAM_BUILTIN(F_SteamUgcRequestItemDetails);
STEAM_BUILTIN(F_SteamUgcCreateItem);
STEAM_BUILTIN(F_SteamUgcStartItemUpdate);
STEAM_BUILTIN(F_SteamUgcSetItemTitle);
STEAM_BUILTIN(F_SteamUgcSetItemDescription);
STEAM_BUILTIN(F_SteamUgcSetItemVisibility);
STEAM_BUILTIN(F_SteamUgcSetItemTags);
STEAM_BUILTIN(F_SteamUgcSetItemContent);
STEAM_BUILTIN(F_SteamUgcSetItemPreview);
STEAM_BUILTIN(F_SteamUgcSubmitItemUpdate);
STEAM_BUILTIN(F_SteamUgcSubscribeItem);
STEAM_BUILTIN(F_SteamUgcUnsubscribeItem);
STEAM_BUILTIN(F_SteamUgcDownload);

// ---------------------------------------------------------------------------
// Screenshots, friends and overlay, user and application

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();
// The per-frame part of the friends subsystem: names asked for that Steam
// had to fetch are asked again and answered once known.
void Steam_Friends_Process();
int32_t Steam_PendingPersonaNames();

STEAM_BUILTIN(F_SteamGetPersonaName);
STEAM_BUILTIN(F_SteamGetUserSteamId);
STEAM_BUILTIN(F_SteamGetUserAccountId);
STEAM_BUILTIN(F_SteamIsUserLoggedOn);
STEAM_BUILTIN(F_SteamGetAppId);
STEAM_BUILTIN(F_SteamCurrentGameLanguage);
STEAM_BUILTIN(F_SteamAvailableLanguages);
STEAM_BUILTIN(F_SteamIsScreenshotRequested);
STEAM_BUILTIN(F_SteamSendScreenshot);
STEAM_BUILTIN(F_SteamIsOverlayEnabled);
STEAM_BUILTIN(F_SteamIsOverlayActivated);
STEAM_BUILTIN(F_SteamActivateOverlay);  // reads its argument even without Steam
STEAM_BUILTIN(F_SteamActivateOverlayBrowser);
STEAM_BUILTIN(F_SteamActivateOverlayStore);
STEAM_BUILTIN(F_SteamActivateOverlayUser);
STEAM_BUILTIN(F_SteamGetUserPersonaName);

#undef STEAM_BUILTIN
