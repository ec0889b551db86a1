#include "platform/WindowManager.h"

#include "platform/XConnection.h"

#include <xcb/xcbext.h>

#include <QWindow>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace platform {

using x11::atom;
using x11::connection;
using x11::displayScreen;
using x11::Reply;

namespace {

xcb_get_property_cookie_t askWindowProperty(xcb_connection_t* c, xcb_window_t window,
                                            xcb_atom_t property) {
    return xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
}

xcb_window_t windowProperty(xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr),
                                                &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return xcb_window_t{XCB_WINDOW_NONE};
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

namespace {

bool askWindowManagerRunning(xcb_connection_t* c) {
    const auto [screen, root] = displayScreen(c);
    // A manager that takes no selection names its own check window, which names itself. Both
    // questions go out together: one round trip.
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto askedOwner = xcb_get_selection_owner(c, atom(c, "WM_S" + std::to_string(screen)));
    const auto askedNamed = askWindowProperty(c, root, check);
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, askedOwner, nullptr), &std::free);
    const xcb_window_t named = windowProperty(c, askedNamed);
    if (owner && owner->owner != XCB_WINDOW_NONE)
        return true;
    return named != XCB_WINDOW_NONE &&
           windowProperty(c, askWindowProperty(c, named, check)) == named;
}

} // namespace

bool windowManagerRunning() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // Every window shown asks, and a round trip waits for everything the server has still to
    // do (a thousand windows opened at once paint while they are mapped). A manager that starts
    // or stops within the moment is as late for a window as one that does so just after it.
    using Clock = std::chrono::steady_clock;
    constexpr auto AnswerLasts = std::chrono::milliseconds(100);
    static std::optional<Clock::time_point> askedAt;
    static bool running = false;
    if (askedAt && Clock::now() - *askedAt < AnswerLasts)
        return running;
    running = askWindowManagerRunning(c);
    askedAt = Clock::now();
    return running;
}

std::optional<QMargins> frameExtentsBeforeShowing(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !windowManagerRunning())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // _NET_REQUEST_FRAME_EXTENTS: the manager answers by setting _NET_FRAME_EXTENTS.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    // Round trips only: the property's notification stays queued for Qt. A manager that does
    // not answer costs a few milliseconds, once per window.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr),
            &std::free);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

struct WindowShowingQuestion::Asked {
    xcb_connection_t* c;
    // The three questions go out together, and their answers come in that order.
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t state;
    xcb_translate_coordinates_cookie_t corner;
    Reply<xcb_get_window_attributes_reply_t> mapped{nullptr, &std::free};
    Reply<xcb_get_property_reply_t> wmState{nullptr, &std::free};
    Reply<xcb_translate_coordinates_reply_t> onRoot{nullptr, &std::free};
    int answered = 0; // how many of the three are in

    // Takes in the answers that have come; true once all three are in (or the connection is
    // lost, when they never will).
    bool takeAnswers() {
        while (answered < 3) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (!xcb_poll_for_reply(c, sequence(answered), &reply, &error))
                return false;
            std::free(error);
            keep(reply);
        }
        return true;
    }

    void awaitAnswers() {
        while (answered < 3) {
            xcb_generic_error_t* error = nullptr;
            void* reply = xcb_wait_for_reply(c, sequence(answered), &error);
            std::free(error);
            keep(reply);
        }
    }

    unsigned int sequence(int i) const {
        return i == 0 ? attributes.sequence : i == 1 ? state.sequence : corner.sequence;
    }

    // The next answer in; null when the server answered with an error.
    void keep(void* reply) {
        if (answered == 0)
            mapped.reset(static_cast<xcb_get_window_attributes_reply_t*>(reply));
        else if (answered == 1)
            wmState.reset(static_cast<xcb_get_property_reply_t*>(reply));
        else
            onRoot.reset(static_cast<xcb_translate_coordinates_reply_t*>(reply));
        ++answered;
    }

    WindowShowing showing() const {
        WindowShowing showing;
        constexpr std::uint32_t IconicState = 3;
        showing.iconic =
            wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(wmState.get())) ==
                IconicState;
        if (mapped && mapped->map_state == XCB_MAP_STATE_VIEWABLE && onRoot && onRoot->same_screen)
            showing.clientCorner = QPoint(onRoot->dst_x, onRoot->dst_y);
        return showing;
    }
};

WindowShowingQuestion::WindowShowingQuestion(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    asked_.reset(new Asked{c, xcb_get_window_attributes(c, id),
                           xcb_get_property(c, 0, id, atom(c, "WM_STATE"), XCB_ATOM_ANY, 0, 2),
                           xcb_translate_coordinates(c, id, displayScreen(c).root, 0, 0)});
    xcb_flush(c);
}

WindowShowingQuestion::~WindowShowingQuestion() {
    if (!asked_)
        return;
    for (int i = asked_->answered; i < 3; ++i)
        xcb_discard_reply(asked_->c, asked_->sequence(i));
}

std::optional<WindowShowing> WindowShowingQuestion::answer() {
    if (!asked_)
        return WindowShowing{};
    if (!asked_->takeAnswers())
        return std::nullopt;
    return asked_->showing();
}

WindowShowing WindowShowingQuestion::awaitAnswer() {
    if (!asked_)
        return {};
    asked_->awaitAnswers();
    return asked_->showing();
}

WindowShowing windowShowing(QWindow* window) {
    return WindowShowingQuestion(window).awaitAnswer();
}

void offerMoveOnly(QWindow* window, bool systemMenu) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t HintFunctions = 1, HintDecorations = 2;
    constexpr std::uint32_t FunctionMove = 4;
    constexpr std::uint32_t DecorationBorder = 2, DecorationTitle = 8, DecorationMenu = 16;
    const std::uint32_t hints[5] = {
        HintFunctions | HintDecorations, FunctionMove,
        DecorationBorder | DecorationTitle | (systemMenu ? DecorationMenu : 0), 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif,
                        motif, 32, 5, hints);
}

void skipTaskbar(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // Qt keeps what _NET_WM_STATE holds when it adds its own states at the first showing.
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                        atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
}

void setNetWmIcon(QWindow* window, const std::vector<std::uint32_t>& pictures) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t icon = atom(c, "_NET_WM_ICON");
    if (pictures.empty())
        xcb_delete_property(c, id, icon);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, icon, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(pictures.size()), pictures.data());
    xcb_flush(c);
}

} // namespace platform
