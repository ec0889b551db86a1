/* Asks Wine's own user32 what the Wine tests need to know, from inside the Wine session:
 *   probe drag                  prints the full-window dragging setting (1 on, 0 off)
 *   probe set-drag 0|1          switches it, persistently, as a user's control panel would
 *   probe end-session CAPTION   asks the window CAPTION whether the session may end, as the
 *                               system does before a log-off; prints 1 (may) or 0 (refused)
 * Exits 0 when it could ask, 1 when the system call failed, 2 on bad usage. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static int drag(void) {
    BOOL on = FALSE;
    if (!SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0))
        return 1;
    printf("%d\n", on ? 1 : 0);
    return 0;
}

static int setDrag(const char* value) {
    const BOOL on = strcmp(value, "0") != 0;
    return SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on, NULL,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
               ? 0
               : 1;
}

static int endSession(const char* caption) {
    HWND window = FindWindowA(NULL, caption);
    DWORD_PTR answer = 1;
    if (!window)
        return 1;
    /* The program may show a warning box first; the test answers it. */
    if (!SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 120000,
                             &answer))
        return 1;
    /* As the system does when the session goes on after all. */
    if (!answer)
        SendMessageTimeoutA(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                            NULL);
    printf("%d\n", answer ? 1 : 0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "drag") == 0)
        return drag();
    if (argc == 3 && strcmp(argv[1], "set-drag") == 0)
        return setDrag(argv[2]);
    if (argc == 3 && strcmp(argv[1], "end-session") == 0)
        return endSession(argv[2]);
    fprintf(stderr, "usage: probe drag | set-drag 0|1 | end-session CAPTION\n");
    return 2;
}
