// Start-up and shut-down of one pass of the runner.
#include "engine/builtins/ActionBuiltins.h"
#include "engine/builtins/ServiceStubs.h"
#include "engine/runner/StartUp.h"
#include "engine/system/AchievementCache.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/buffer/BufferTable.h"
#include "engine/builtins/BufferAsync.h"
#include "engine/builtins/FileBuiltins.h"
#include "engine/builtins/FileTextBuiltins.h"
#include "engine/builtins/GameBuiltins.h"
#include "engine/builtins/GifWriter.h"
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/builtins/HighScore.h"
#include "engine/builtins/IniBuiltins.h"
#include "engine/input/InteractionBuiltins.h"
#include "engine/builtins/EventVariableBuiltins.h"
#include "engine/builtins/ResourceFrameBuiltins.h"
#include "engine/builtins/SoundBuiltins.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/builtins/PlatformBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/Calls.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/OutOfMemory.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/AudioChunks.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/datafile/TextureGroupChunks.h"
#include "engine/debugger/Debugger.h"
#include "engine/debugger/DebuggerHooks.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/font/Text.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/function/MathBuiltins.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Model3D.h"
#include "engine/graphics/ShaderBuiltins.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/VertexBufferBuiltins.h"
#include "engine/input/GamepadBuiltins.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/Gestures.h"
#include "engine/input/VirtualKeys.h"
#include "engine/io/Checksums.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/net/Socket.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/path/MPGrid.h"
#include "engine/path/MotionPlanners.h"
#include "engine/path/PathTable.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/room/LayerBuiltins.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/room/SpatialIndex.h"
#include "engine/runner/AudioBufferServices.h"
#include "engine/runner/AudioFrame.h"
#include "engine/runner/AudioLegacyServices.h"
#include "engine/runner/BufferServices.h"
#include "engine/runner/BytecodeEntries.h"
#include "engine/runner/CameraServices.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Display.h"
#include "engine/runner/FilePathSources.h"
#include "engine/runner/FileServices.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/NetworkHooks.h"
#include "engine/runner/ObjectRuntimeSteps.h"
#include "engine/runner/ParticleRunnerServices.h"
#include "engine/runner/PhysicsRunnerServices.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/Splash.h"
#include "engine/runner/StartEvents.h"
#include "engine/runner/StepPasses.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioBuffers.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/Dialogs.h"
#include "engine/system/DllCalls.h"
#include "engine/system/Extensions.h"
#include "engine/system/HttpClient.h"
#include "engine/system/RunnerPaths.h"
#include "engine/system/WindowState.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "engine/variable/GameStateVariables.h"

namespace {

// The networking event: performed at once on every instance with other-event
// 68, the shared map in async_load (restored after, since a blocking connect
// may run it inside another asynchronous event).
void DispatchNetworkEvent(int32_t mapId) {
    const int32_t previous = Async_LoadMap();
    Async_SetLoadMap(mapId);
    Runner_DispatchPass(7 /* other */, kAsyncEventNetworking);
    Async_SetLoadMap(previous);
}
// Every map is gone: the networking map's handle must not name a later one.
DsDestroyAllHook g_previousDsDestroyAllHook = nullptr;
void ForgetNetworkMap() {
    if (g_previousDsDestroyAllHook) g_previousDsDestroyAllHook();
    Network_ForgetEventMap();
}

CodeLinkFillFn g_linkFill = nullptr;
int64_t g_startTime = 0;

void Announce(const char* text) { DebugConsole_Output("%s\n", text); }

// The loader's platform services.
void SetGameFolder(const char* path) { Variable_SetWorkingDirectory(path); }
// options.ini's Debug acts as -debug does, overlay included; a page that
// -audiodebug asked for stays.
void SetDebugMode(bool on) {
    Runner_Settings().debugMode = on;
    if (on) DebugFlags |= kDebugFlagTimings;
}
void SetTrace(bool on) { Runner_Settings().trace = on; }
void ShowLoaderMessage(const char* text) { RunnerHost_Window().ShowMessageBox(text); }
void EndGameWithCode(int exitCode) {
    ScriptValue code;
    code.InitUnset();
    code.SetReal(exitCode);
    ScriptValue* args[1] = {&code};
    Game_EndWithExitCode(1, args);
}

// While a debugging tool holds the game at start the start-up waits for it,
// serving its requests (a closed window ends the wait).
bool DebuggerHoldsGame() { return Debugger_HoldsGameAtStart() && !Runner_Common().quitRequested; }
void ServeHeldGame() {
    ProcessMessages();
    Debugger_Service();
    if (DebuggerHoldsGame()) Thread_Sleep(1);  // nothing to do until the tool speaks
}

// A name the game's bytecode uses that nothing resolves: the game cannot
// run. Its message was shown; a game launched by another ends with exit
// code 0 (its launcher runs again), any other start stops with exit code 1.
void StopUnlinkedStart(const char* text) {
    if (g_LaunchedGame) {
        EndGameWithCode(0);
        return;
    }
    Fatal_ReportShown(text);
}
void ShowUnlinkedName(const char* text) {
    Error_ShowMessage(text, true);
    StopUnlinkedStart(text);
}
void ReportUnlinkedVariable(const char* text) {
    Error_Runtime("%s", text);
    StopUnlinkedStart(text);
}

// The loader's engine steps that belong to other modules.
void SetDisplayMode(int width, int height, int frequency, int colourBits) {
    RunnerHost_Graphics().SetDisplayMode(width, height, frequency, colourBits);
}
bool StartGraphicsDevice(int width, int height, uint32_t infoFlags) {
    return RunnerHost_Graphics().StartDevice(width, height, infoFlags);
}
void ClearCameras() {
    CameraManager_Clear();
    Camera_RefreshActive();
}

void InstallLoaderServices() {
    GameDataHost host{};
    host.readWindowsSection = Options_ReadWindowsSection;
    host.setGameFolder = SetGameFolder;
    host.setDebugMode = SetDebugMode;
    host.setTrace = SetTrace;
    host.endGame = EndGameWithCode;
    host.showMessageBox = ShowLoaderMessage;
    host.readVirtualButtons = IO_LoadVirtualButtons;
    GameData_SetHost(&host);

    GameDataSteps steps{};
    steps.registerBuiltins = InitTSLFunctions;
    steps.clearCameras = ClearCameras;
    steps.createGlobalInstance = Runner_CreateGlobalInstance;
    steps.globalInstanceExists = Runner_GlobalInstanceExists;
    steps.setupObjectRuntime = Runner_SetupObjectRuntime;
    steps.buildObjectRuntimeResources = Runner_BuildObjectRuntimeResources;
    steps.setDisplayMode = SetDisplayMode;
    steps.startGraphicsDevice = StartGraphicsDevice;
    steps.freePaths = Path_FreeAll;
    steps.freeTimeLines = TimeLine_FreeAll;
    GameData_SetSteps(&steps);
    CodeLinkServices link = CodeLink_Services();
    link.loadError = ShowUnlinkedName;
    link.variableError = ReportUnlinkedVariable;
    CodeLink_SetServices(&link);
    ScriptStartHooks scriptStart;
    scriptStart.debuggerHoldsGame = DebuggerHoldsGame;
    scriptStart.serveDebugger = ServeHeldGame;
    Script_SetStartHooks(scriptStart);
    // Every file the game names maps through the runner's folders.
    LoadSave_SetPathSources(Runner_FilePathSources());
    Runner_InstallFileServices();  // ini, CSV and secure map files read through that mapping
    Resources_RegisterChunks();
    TextureGroups_RegisterChunks();
    Extension_RegisterChunk();
    AudioChunks_Register();
}

// Code index n is row n of the compiled function table when the game is
// compiled in; otherwise the code comes as bytecode.
void BindCodeSource() {
    const CodeLinkRecord* link = CodeLink_Get();
    if (CodeLink_HasCompiledCode()) {
        Code_SetSource({CodeMode::kCompiled, link->functions, link->codeCount, CodeLink_CodeCount(), nullptr});
    } else if (CodeLink_CodeCount() > 0) {
        Code_SetSource({CodeMode::kBytecode, nullptr, 0, CodeLink_CodeCount(), Bytecode_ReadEntry});
    } else {
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
    }
    if (link && link->traceHead) StackTrace_SetHeadCell(link->traceHead);
    Runner_InstallInterpreter();
}

// Skeleton sprites of the data file that could not be read: the game would
// run without them, so the run ends, also where no box can show. It never
// ran as made: the process must not report success.
void ReportSkeletonLoadErrors() {
    const int32_t errors = Skeleton_LoadErrorCount();
    if (errors <= 0) return;
    char text[2048];
    std::snprintf(text, sizeof text,
                  "Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors",
                  errors, Skeleton_LastError());
    Error_ShowMessage(text, true);
    if (!g_LaunchedGame) g_ExitCode = 1;
}

// A preparation step: its announcement, then its failure text in a message box.
bool PrepareStep(const char* announcement, bool (*step)(), const char* failure) {
    DebugConsole_Output("%s\n", announcement);
    if (step()) return true;
    if (failure) {
        char box[512];
        std::snprintf(box, sizeof box, "%s\n%s", kGameFileAdvice, failure);
        RunnerHost_Window().ShowMessageBox(box);
    }
    return false;
}

// What a load that read its chunks still lacks for a game to run: the header
// chunk, or a room to start in. Null when neither is missing.
const char* MissingEssentials() {
    if (!GameHeader_Get().present) return "The data file holds no header chunk (GEN8)";
    if (Room_CountUsed() == 0) return "The data file holds no room (ROOM)";
    return nullptr;
}

bool ExtensionPrepare() { return Extension_Load(); }

// A finished audio group load reaches the game as a save/load event.
void PostAudioGroupLoaded(int32_t group) {
    const int32_t map = DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(group), nullptr);
    if (map >= 0) Async_PostMapEvent(map, kAsyncEventSaveLoad);
}

// The sound hardware opens the audio library and starts the audio engine;
// the sounds of the default group are readied once it runs, and the frame
// loop then ticks both layers.
void SoundPrepare() {
    AudioChunks_ApplySwitches();
    Wave_Clear();
    Sound_StartHardware(g_Headless);
    Runner_StartLegacySounds();
    Audio_PrepareSounds();
    // Ticks installed before (tests) stay.
    AudioHooks hooks = Audio_Hooks();
    if (!hooks.legacyTick) hooks.legacyTick = Sound_TickHardware;
    if (!hooks.audioTick) hooks.audioTick = Audio_Tick;
    Audio_SetHooks(hooks);
    AudioGroup_SetLoadedPoster(PostAudioGroupLoaded);
    Runner_InstallAudioBufferServices();
}

// Closes what SoundPrepare opened; nothing when it never ran.
void SoundQuit() {
    AudioHooks hooks = Audio_Hooks();
    if (hooks.legacyTick == Sound_TickHardware) hooks.legacyTick = nullptr;
    if (hooks.audioTick == Audio_Tick) hooks.audioTick = nullptr;
    Audio_SetHooks(hooks);
    AudioGroup_SetLoadedPoster(nullptr);
    Runner_StopLegacySounds();
    Sound_QuitHardware();
    // Without the hardware (-noaudio) the tables the data file filled are
    // still there; after its quit this finds them empty.
    Audio_Quit();
    Audio_SetNewAudio(false);
    Audio_FreeEmitters();  // a next game hands out emitter ids from 0 again
    Runner_RemoveAudioBufferServices();
}

bool ConstantPrepare() {
    const GameOptions& o = Option_Get();
    Constant_SetOptionConstants(o.constantNames, o.constantValues, o.constantCount);
    return Code_Constant_Prepare();
}

}  // namespace

void Runner_SetLinkFill(CodeLinkFillFn fill) { g_linkFill = fill; }
int64_t Runner_StartTime() { return g_startTime; }

void StdOut_Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vprintf(fmt, args);
    va_end(args);
    std::fflush(stdout);
}

void Trace_Printf(const char*, ...) {}

void Platform_Init() { RunnerHost_Input().ClearBlock(); }

void Common_Init() {
    GameState_Init();
    RunCommon& common = Runner_Common();
    char* lastLoad = common.lastLoadFile;
    common = RunCommon{};
    common.lastLoadFile = lastLoad;
    RunState = 0;
}

void Common_Shutdown() {
    GameState_Shutdown();
    g_CursorSprite = -1;
    RunCommon& common = Runner_Common();
    if (common.lastLoadFile) MM_FREE(common.lastLoadFile);
    common = RunCommon{};
    Variable_FreeWorkingDirectory();
    Runner_SetDataFilePath(nullptr);
    Runner_ForgetGameDirectory();
    Runner_ReleaseGlobalInstance();
    TimingMarker_Reset();
    DebugOverlay_ResetStats();
}

bool Runner_EarlyInit() {
    Runtime_InstallNewHandler();
    Error_ResetState();  // an abort of the last pass must not swallow this one's errors
    Skeleton_ResetLoadErrors();  // nor its skeleton load errors count in this one
    RunnerHost_Graphics().RegisterBuiltinImages();
    Timing_Init();
    CRC32_InitTable();
    Platform_Init();
    Platform_FindTempFolder();
    RunnerHost_Graphics().SetCirclePrecision(24);
    Constant_SetSandboxFlag(Runner_Settings().sandboxMode);
    Constant_RegisterBuiltins();
    RunnerHost_Graphics().ResetWindowSettings();
    Common_Init();
    Variable_BuiltIn_Init();
    Room_InstallVariableServices();  // the room variables read and write the current room
    Runner_InitVariableAccess();
    Option_ResetDefaults();
    HighScore_Init();
    Runner_InstallCameraServices();
    Runner_InstallBufferServices();  // vertex buffers and binary buffers find each other
    MotionPlan_Install();  // the mp_* built-ins reach the grids and planners
    Particle_Reset();
    Graphics_Support_Init();  // the camera built-ins come before every other module's
    ProcessMessages();
    return true;
}

void Runner_StartUp() {
    Announce("Create Error Form");
    ErrorForm_ForgetText();
    MemoryManager::Init();
    DebugConsole_Output(
        "\n***************************************\n*     Zarnic Games Runner v%d.%d(%d)[r%d]    *\n"
        "***************************************\t \n",
        kRunnerVersionMajor, kRunnerVersionMinor, kRunnerBuild, kRunnerRevision);
    Thread_MarkMainThread();
    Thread_SetTlsValue(1);

    InstallLoaderServices();
    GameDataConfig& config = GameData_Config();
    config.gamePath = Runner_DataFilePath();
    config.inAWindow = Runner_Settings().inAWindow;
    config.linkFill = g_linkFill;
    RunnerLoadGame();
    g_startTime = static_cast<int64_t>(std::time(nullptr));

    Announce("Get Resolution");
    Code_Load(GameData_Image(), GameData_ImageSize());
    Splash_SetDisplayKind(GameData_DisplayKind());  // kinds 1 and 4 show the engine's own splash
    BindCodeSource();
    Code_SetRuntimeActive(Runner_Settings().codeExecution);
    const GameHeader& header = GameHeader_Get();
    if (header.noExternalLibraries) Runner_Settings().sandboxMode = true;
    if (header.gameName) Runner_SetGameName(header.gameName);
    // The built-ins were registered before the game's name gave the save
    // area, so the kept achievement posts, the high-score table and the
    // player's gamepad mappings can only be read now.
    AchievementCache_Load();
    HighScore_Load();
    Gamepad_PrepareMappings();

    Announce("Create Window");
    if (!Window_Create(header.windowWidth, header.windowHeight)) {
        // An invisible game that reports success helps no one: stop here.
        const char* reason = RunnerHost_Window().CreateFailure();
        if (reason && *reason)
            Console_Output()->Output("The game stops: its window could not be opened after %d tries (%s).\n",
                                     kWindowCreateAttempts, reason);
        else
            Console_Output()->Output("The game stops: its window could not be opened after %d tries.\n",
                                     kWindowCreateAttempts);
        g_ExitCode = 1;
        return;
    }
    Announce("Init Graphics");
    if (!InitGraphics()) {
        // The game cannot show anything: the process must not report success.
        Console_Output()->Output("Failed to start the graphics device\n");
        g_ExitCode = 1;
        return;
    }
    Announce("IO Init");
    IRunnerInput& input = RunnerHost_Input();
    input.Init();
    const RunnerSettings& s = Runner_Settings();
    // -playback without a file still plays back: nothing is read and live input stays off.
    input.OpenRecording(s.recordInput ? s.recordFile : nullptr,
                        s.playbackInput ? (s.playbackFile ? s.playbackFile : "") : nullptr);
    Announce("Process Messages");
    ProcessMessages();
    Announce("Splash!");
    Runner_ShowSplash();
    Announce("Start Frame");
    RunnerHost_Graphics().StartFrame();
    Announce("Part Create Textures");
    RunnerHost_Graphics().CreateParticleTextures();
    Announce("Debug Init Remote Interface");
    Debug_InitRemoteInterface();
    Announce("VM Init");
    Announce("Create Score Form");
    HighScore_Form();
    Announce("Create Load Form");
    Announce("Do The Work");
    PrepareGame();
    ReportSkeletonLoadErrors();
}

void InitTSLFunctions() {
    DebugConsole_Output("HighScore..");
    DebugConsole_Output("Game..");
    Game_RegisterBuiltins();
    DebugConsole_Output("Math..");
    Function_Math_Init();
    DebugConsole_Output("Graphic..");
    Function_Graphics_Init();
    DebugConsole_Output("Action..");
    Function_Action_Init();
    DebugConsole_Output("File..");
    Function_File_Init();
    DebugConsole_Output("Resource..");
    Function_Resource_Init();
    DebugConsole_Output("Interaction..");
    Function_Interaction_Init();
    HighScore_ReplaceBuiltins();
    Dialog_ReplaceBuiltins();
    DebugConsole_Output("3D..");
    Function_3D_Init();
    DebugConsole_Output("Particle..");
    Runner_StartParticles();
    DebugConsole_Output("Misc..");
    Function_EventVariable_Init();
    Function_External_Init();  // the external_* routines under the names just added
    Gif_ReplaceBuiltins();     // the gif_* names exist only in debug runs
    DebugConsole_Output("DS..");
    Function_Data_Structures_Init();
    DebugConsole_Output("Sound..");
    Function_Sound_Init();
    DebugConsole_Output("Physics..");
    Runner_StartPhysics(Runner_Settings().debugMode);  // -debug, or Debug in options.ini
    DebugConsole_Output("Gamepad..");
    Function_Gamepad_Init();
    Function_Gesture_Init();
    DebugConsole_Output("Buffers..");
    Buffer_Manager_Init();
    Function_BufferAsync_Init();  // the asynchronous save and load routines live in the runner
    Function_VertexBuffer_Init();
    DebugConsole_Output("Networking..");
    Function_Networking_Init();
    Socket_State().networkDebug = Runner_Settings().networkDebug;
    Network_SetEventDispatch(DispatchNetworkEvent);
    if (const DsDestroyAllHook previous = DataStructures_SetDestroyAllHook(ForgetNetworkMap);
        previous != ForgetNetworkMap) {
        g_previousDsDestroyAllHook = previous;
    }
    DebugConsole_Output("Shaders..");
    Function_Shader_Init();
    Steam_InstallSubsystems();
    Function_Steam_Init();  // starts Steam (or finds it absent) before its built-ins
    Push_RegisterFunctions();
    DebugConsole_Output("Zarnic..");
    PlatformBuiltins_Register();
    Win8_RegisterFunctions();  // the store-app stubs
    Layers_RegisterBuiltins();
    VM_RegisterIntrinsics();  // the reserved names bytecode reaches the object runtime by
    DebugConsole_Output("Fini\n");
}

void Runner_ReportDamagedGameFile(const char* what) {
    if (!what) what = "";
    // The console is out of a player's sight: the same lines in a box where
    // one can show, headed by what the player can do; where none shows, that
    // line goes to the console too.
    char box[sizeof DataLoadStatus::message + 4400];
    std::snprintf(box, sizeof box, "%s\nFailed to load the game\n%s", kGameFileAdvice, what);
    if (!RunnerHost_Window().ShowBox(box, nullptr)) Console_Output()->Output("%s\n", kGameFileAdvice);
    Console_Output()->Output("Failed to load the game\n%s\n", what);
}

bool PrepareGame() {
    Runner_SeedRandomFromClock();
    CRC32_InitTable();
    bool prepared = false;
    // Bytecode is checked once the link chunks have patched it.
    const bool loaded = LoadGameData() && Bytecode_CheckLoadedEntries();
    const char* missing = loaded ? MissingEssentials() : nullptr;
    if (!loaded || missing) {
        // Say what is wrong: the load's first problem, or the missing image.
        // An abort the load made (a name it could not link) has said it already.
        char what[sizeof DataLoadStatus::message + 4200];
        const DataLoadStatus& status = GameData_LoadStatus();
        if (missing)
            std::snprintf(what, sizeof what, "%s", missing);
        else if (status.failed && status.message[0])
            std::snprintf(what, sizeof what, "%s", status.message);
        else if (!GameData_Image())
            std::snprintf(what, sizeof what, "No game data was read from %s", GameData_Path());
        else
            std::snprintf(what, sizeof what, "The data file holds a chunk this runner does not know");
        if (!g_ErrorAbortInProgress) Runner_ReportDamagedGameFile(what);
    } else {
        Runner_AllocGlobalFlags();
        DebugConsole_Output("PrepareGame()\n");
        prepared = PrepareStep("Extension_Prepare() ", ExtensionPrepare, "Failed to prepare extension packages.") &&
                   PrepareStep("Code_Constant_Prepare() ", ConstantPrepare, "Failed to define the constants.") &&
                   PrepareStep("Script_Prepare() ", Script_Prepare, "Failed to compile the scripts.") &&
                   PrepareStep("TimeLine_Prepare() ", TimeLine_Prepare,
                               "Failed to compile the actions in the time lines.") &&
                   PrepareStep("Object_Prepare() ", Object_Prepare, "Failed to compile the actions in the objects.");
        if (prepared) {
            DebugConsole_Output("Room_Prepare() \n");
            DebugConsole_Output("Sound_Prepare() \n");
            SoundPrepare();
            DebugConsole_Output("InitGraphics() \n");
            DebugConsole_Output("Finished PrepareGame() \n");
        }
    }
    if (!prepared) {
        // The game never starts: the process must not report success.
        if (!g_LaunchedGame) g_ExitCode = 1;
        return false;
    }
    DebugConsole_Output("Run_Start\n");
    Run_Start();
    Runner_PostAudioSystemStatus();
    return true;
}

bool Runner_SplashWanted(uint32_t infoFlags) {
    if (infoFlags & kInfoSplash) return true;
    // The game's bundle is its folder: a splash.png beside the data file asks for the splash too.
    const char* folder = GetGameDirectory();
    if (!*folder) return false;
    char path[4096];
    std::snprintf(path, sizeof path, "%ssplash.png", folder);
    return ::access(path, R_OK) == 0;
}
bool Runner_SplashWanted() { return Runner_SplashWanted(GameHeader_Get().infoFlags); }
void Runner_ShowSplash() { Runner_ShowSplash(GameHeader_Get().infoFlags); }

void Runner_ShowSplash(uint32_t infoFlags) {
    if (g_Headless || !Runner_SplashWanted(infoFlags)) return;
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    const bool interpolation = graphics.Interpolation();
    graphics.SetInterpolation(true);
    for (int32_t frame = 0; frame < 5; ++frame) {
        graphics.StartFrame();
        graphics.Clear(0xff000000u);
        graphics.DrawSplashFrame(frame);
        graphics.EndFrame(true);
        ProcessMessages();
    }
    graphics.SetInterpolation(interpolation);
    graphics.DrawSplashFrame(-1);
}

void Runner_FinishRun() {
    RunnerHost_Input().FreeEventLists();
    SoundQuit();
    if (Profiler::Initialised() && Profiler::FileMode() && Profiler::Active()) Profiler::Dump();
}

void Runner_Shutdown() {
    RunnerHost_Input().FreeEventLists();
    // The debugger first: the arrays its replies named hold references the
    // collector's shut-down must see dropped.
    Debug_StopServer();
    Ini_DropUnsaved();  // an ini file still open at the end of a run is not saved
    AchievementCache_Save();  // the kept posts go back to their file; the next run loads afresh
    AchievementCache_Clear();
    HighScore_SaveIfChanged();  // while the save area is still known
    HighScore_Shutdown();
    if (GC_IsEnabled()) {
        GC_Shutdown();
        Runner_ForgetGlobalInstance();  // freed with every other tracked object
    }
    DLL_Reset();  // libraries unload now (their finals ran at game end); what they posted is freed below
    Extension_FreeAll();  // the packages named those definitions: they go with them
    Buffer_AsyncReset();   // an open group gives back the buffers it holds
    FileModule_Shutdown();  // open binary files are written now
    HTTP_Shutdown();       // workers write into records: stop them before the records go
    MPGrid_DestroyAll();
    Network_DestroyAll();  // sockets may post events: close them before the requests go
    Steam_Shutdown();
    Async_FreeRequests();  // undelivered events hold maps; a next game must not see them
    Gesture_Shutdown();    // its queued events hold maps too
    DataStructures_DestroyAll();
    GC_Reset();            // while on: the next game starts with fresh generations
    GC_SetEnabled(false);  // the next game's header decides again
    Constant_FreeAll();
    Function_FreeTable();
    // The last frame ends here: draws not yet submitted are dropped, since
    // nothing shows them now, before their textures and the data file that
    // deferred texels are unpacked from go.
    Batch_EndFrame();
    Runner_StopParticles();  // before the rooms, sprites and the device: systems, types, then the shape textures
    Room_ClearAll();
    CameraManager_Clear();
    Runner_DeleteAllInstances();
    Runner_FreeCarryList();  // the copies point at their object definitions
    Runner_StopPhysics();  // after the worlds and every instance that could hold a body
    SpatialIndex_Shutdown();
    Object_FreeAll();
    Sprite_FreeAll();
    VertexBuffer_FreeAll();
    Audio_FreeBufferTables();  // buffer sounds read bytes of the buffers that go now
    Model3D_FreeAll();
    Gif_FreeAll();  // GIFs never saved, with the buffers they write into
    Buffer_FreeAll();
    Runner_RemoveBufferServices();
    Background_FreeAll();
    Texture_FreePages();
    Script_Shutdown();
    Variable_BuiltIn_FreeTable();
    Runner_FreeGlobalFlags();
    Text_Shutdown();  // the default font and the text state
    Font_Shutdown();
    Window_FreeState();
    TimeLine_Shutdown();
    Sound_FreeAll();  // run-time legacy sounds and their wave slots
    SoundQuit();  // a run that never finished still closes the audio library
    GameData_Release();
    Option_FreeConstants();
    Code_FreeTable();
    Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
    StackTrace_SetHeadCell(&g_StackTraceHead);
    Profiler::Free();
    RunnerHost_Graphics().ReleaseDevice();
    Window_Destroy();
    g_WindowHidden = 1;
    Game_ResetEnd();
    PendingRoom = kPendingRoomNone;
    Runner_RemoveFileServices();
}

