#pragma once

// The warning box shown when the desktop session asks to end while Quorvane runs.

class QWidget;

namespace rt {

// Brings `askedWindow` (the window the session asks, the frame; may be null) to the front and
// shows the warning, application-modal, until the user answers it or the program closes.
// Nothing is shown once the program is closing.
void warnLogoffRefused(QWidget* askedWindow);
// Takes the warning down if it is up: the program is closing, and its loop must not wait for
// an answer meanwhile.
void closeLogoffWarning();

} // namespace rt
