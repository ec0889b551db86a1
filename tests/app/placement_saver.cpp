// A second process for the placement tests: the real SettingsFile saving the real frame's and
// tabs window's placements, over and over, on the offscreen platform.
//   placement_saver FILE FIRST OFFSET
// Iteration i moves the frame to (OFFSET + i mod 1000, OFFSET + i mod 1000 + 1), sizes it, and
// moves the tabs window likewise; before each save it prints "saving SECTION X Y W H" with the
// placement read back from the window (W and H are -1 for the fixed-size window), after it
// "saved". Runs until killed.

#include "app/SettingsFile.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"
#include "windows/ChangeTabs.h"
#include "windows/Main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <sys/prctl.h>

namespace {

void save(app::SettingsFile& settings, const char* section, rt::Window& window) {
    const bool sized = window.isResizable();
    std::printf("saving %s %d %d %d %d\n", section, window.x(), window.y(),
                sized ? window.width() : -1, sized ? window.height() : -1);
    std::fflush(stdout);
    settings.SavePlacement(section, window);
    std::puts("saved");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
    if (argc != 4) {
        std::fputs("usage: placement_saver FILE FIRST OFFSET\n", stderr);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string file = argv[1];
    const long first = std::atol(argv[2]);
    const int offset = std::atoi(argv[3]);
    rt::initialize(argv[0]);
    {
        app::SettingsFile settings;
        settings.OpenSettings(file);
        rt::Window frame = rt::Window::build(windows::MainDefinition());
        rt::Window tabs = rt::Window::build(windows::ChangeTabsDefinition());
        frame.open();
        tabs.open();
        for (long i = first;; ++i) {
            const int step = static_cast<int>(i % 1000);
            frame.setPosition(offset + step, offset + step + 1);
            frame.setSize(250 + step % 300, 150 + step % 200);
            tabs.setPosition(offset + 2 * step, offset + step);
            save(settings, "Main", frame);
            save(settings, "ChangeTabs", tabs);
        }
    }
}
