#include "app/Program.h"

#include "app/Services.h"
#include "app/ThreadValues.h"
#include "platform/DragSetting.h"
#include "platform/SettingsLocation.h"
#include "runtime/Runtime.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace app {

namespace {
// The drag setting found at start; only 1 counts as on. Read on whatever thread notices a lost
// display.
std::atomic<std::int32_t> savedDragSetting = 0;

void restoreDragSetting() {
    if (savedDragSetting == 1)
        platform::setDragFullWindows(true, true);
}

constexpr char HelpText[] =
    "Usage: quorvane [OPTION]...\n"
    "Open the main frame \"Orvella Demo APP\", whose menu bar starts the demonstration\n"
    "windows.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "Any other argument is ignored (none reaches Qt).\n"
    "Window placements are kept in $XDG_CONFIG_HOME/quorvane/Quorvane.INI\n"
    "(~/.config/quorvane/Quorvane.INI by default).\n"
    "\n"
    "Report bugs to: <" QUORVANE_BUG_URL ">\n"
    "Quorvane home page: <" QUORVANE_HOMEPAGE ">\n";
constexpr char VersionText[] =
    "quorvane " QUORVANE_VERSION "\n"
    "Copyright (c) " QUORVANE_COPYRIGHT "\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// What the help or version option (the first of them given) prints instead of running; null
// when neither is given. After "--" nothing is an option.
const char* commandLineText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return HelpText;
        if (arg == "--version" || arg == "-V")
            return VersionText;
    }
    return nullptr;
}

} // namespace

void ProgramBody(void (*mainProcedure)()) {
    ErrorMgr().InitializeErrorManager(GlobalErrorStatus());
    Settings().OpenSettings(platform::settingsFileName("Quorvane.INI"));
    std::int32_t found = 0;
    platform::queryDragFullWindows(found); // a failed query leaves 0
    savedDragSetting = found;
    if (found == 1)
        platform::setDragFullWindows(false, true);
    mainProcedure();
    // Back on before the settings manager writes its own section.
    restoreDragSetting();
    Settings().CloseSettings();
}

int RunProgram(int argc, char** argv, void (*mainProcedure)()) {
    if (const char* text = commandLineText(argc, argv)) {
        // A text that could not be written (a full disk, a closed standard output) is a failure.
        if (std::fputs(text, stdout) == EOF || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "quorvane: write error: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    rt::initialize(argc > 0 ? argv[0] : nullptr);
    {
        ProcessServices services;
        CreateThreadValues();
        rt::setThreadHooks({&CreateThreadValues, &ReleaseThreadValues});
        // Without a display nothing is saved, but dragging must not stay off for good.
        rt::setDisplayLostHook(&restoreDragSetting);
        ProgramBody(mainProcedure);
        rt::shutdown();
        ReleaseThreadValues();
    }
    return 0;
}

} // namespace app
