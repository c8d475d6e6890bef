// How the Steam subsystems bind to the client library's answers: long-lived
// callback members, one heap object per asynchronous call, the answers posted
// to the scripts as Steam asynchronous events, and the helpers every Steam
// subsystem shares (its interfaces, the app filter, untrusted texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/steam/SteamClient.h"

inline constexpr int32_t kSteamAsyncEvent = 69;

// ---------------------------------------------------------------------------
// Call results

// A call-result object. Arming stores the call handle and registers the
// object for it only when the handle is non-zero (a call that did not start
// never answers). After its handler ran, an object unregisters and deletes
// itself, unless the handler re-armed it or it is persistent. Every object
// that is not persistent is listed, so shut-down frees those still waiting.
class SteamCallResultBase : public CCallbackBase {
public:
    SteamCallResultBase(int32_t callbackId, bool persistent);
    ~SteamCallResultBase() override;
    SteamCallResultBase(const SteamCallResultBase&) = delete;
    SteamCallResultBase& operator=(const SteamCallResultBase&) = delete;

    void Arm(SteamAPICall_t call);
    void Disarm();
    SteamAPICall_t Call() const { return m_call; }

    void Run(void*) override {}
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override;

protected:
    // param is a struct of GetCallbackSizeBytes() bytes, or null.
    virtual void Answer(void* param, bool ioFailure) = 0;

private:
    friend void Steam_FreeWaitingCallResults();
    SteamAPICall_t m_call = 0;
    bool m_persistent;
    SteamCallResultBase* m_prev = nullptr;
    SteamCallResultBase* m_next = nullptr;
};

// A typed call result: the handler gets the struct (zeroed, with the IO
// failure set, when the library handed over none).
template <class T>
class CCallResult : public SteamCallResultBase {
public:
    explicit CCallResult(bool persistent = false) : SteamCallResultBase(T::kCallbackId, persistent) {}
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(T)); }

protected:
    virtual void OnAnswer(const T& result, bool ioFailure) = 0;

private:
    void Answer(void* param, bool ioFailure) override {
        if (param) {
            OnAnswer(*static_cast<const T*>(param), ioFailure);
            return;
        }
        T zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof zero);
        OnAnswer(zero, true);
    }
};

// Deletes every call-result object still waiting (unregistering each).
void Steam_FreeWaitingCallResults();
// Call-result objects alive and listed.
int32_t Steam_WaitingCallResults();

// ---------------------------------------------------------------------------
// Callbacks

void Steam_RegisterCallback(CCallbackBase* callback, int32_t id);
void Steam_UnregisterCallback(CCallbackBase* callback);

// A callback member of a long-lived handler object: registered while alive.
template <class Owner, class T>
class CCallback final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(const T&);
    CCallback(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {
        Steam_RegisterCallback(this, T::kCallbackId);
    }
    ~CCallback() override { Steam_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param) override {
        if (param) (m_owner->*m_handler)(*static_cast<const T*>(param));
    }
    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(T)); }

private:
    Owner* m_owner;
    Handler m_handler;
};

// ---------------------------------------------------------------------------
// Answers to the scripts

// Takes the next id of the shared asynchronous request counter.
int32_t Steam_TakeRequestId();
// Posts the map as a Steam asynchronous event.
void Steam_PostMap(int32_t map);

// The app filter: a 64-bit game id is ours when its low 32 bits are our app
// id and its high 32 bits zero; an app id when it equals ours.
bool Steam_IsOurGame(uint64_t gameId);
bool Steam_IsOurApp(uint32_t appId);

// The interfaces start-up obtained; null when not obtained (or no Steam).
ISteamUser* Steam_User();
ISteamFriends* Steam_Friends();
ISteamUtils* Steam_Utils();
ISteamUserStats* Steam_UserStats();
ISteamApps* Steam_Apps();
ISteamRemoteStorage* Steam_RemoteStorage();
ISteamScreenshots* Steam_Screenshots();
ISteamUGC* Steam_UGC();

// The library's texts are not trusted: a null one reads as "".
inline const char* Steam_Text(const char* text) { return text ? text : ""; }
// Copies a fixed text field of fieldSize bytes, cut at its size when it is
// not terminated (and at outSize - 1); out is always terminated.
void Steam_CopyField(char* out, size_t outSize, const char* field, size_t fieldSize);
// Copies a library text into a buffer of outSize bytes, cut to fit.
void Steam_CopyText(char* out, size_t outSize, const char* text);

// The full path of a file the game names: its save-area copy when there is
// one, else the bundle's; false (path empty) when neither has it.
bool Steam_ResolveLocalFile(char* path, size_t size, const char* name);

// Logged on (false without the user interface).
bool Steam_LoggedOn();
// Our app id as the utilities report it (0 without them).
uint32_t Steam_UtilsAppId();

// The subsystem set start-up runs: interface acquisition, the warning hook,
// and each subsystem's start and stop. The runner's start-up installs it.
void Steam_InstallSubsystems();
