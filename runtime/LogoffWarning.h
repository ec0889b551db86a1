#pragma once

// The warning box shown when the desktop session asks to end while Quorvane runs.

class QWidget;

namespace rt {

// Brings `askedWindow` (the window the session asks, the frame; may be null) to the front and
// shows the warning, application-modal, until the user answers it.
void warnLogoffRefused(QWidget* askedWindow);

} // namespace rt
