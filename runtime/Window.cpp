#include "runtime/Window.h"

#include "runtime/GuiCall.h"
#include "runtime/WindowCore.h"
#include "runtime/WindowHost.h"

#include <QEventLoop>
#include <QString>

#include <mutex>
#include <utility>

namespace rt {

using detail::callOnGui;

namespace {

// Work for a window's GUI side that has nothing to answer. A window whose GUI side is gone, or
// whose work the GUI thread dropped (the program is past its end), has no events to wait for.
template <class F> struct WindowTask final : detail::GuiTask {
    WindowTask(std::shared_ptr<WindowCore> c, F w) : core(std::move(c)), work(std::move(w)) {}
    ~WindowTask() override {
        if (!ran)
            core->queue.close();
    }
    void run() override {
        ran = true;
        if (!work())
            core->queue.close();
    }
    std::shared_ptr<WindowCore> core;
    F work;
    bool ran = false;
};

// On the GUI thread: builds the window's GUI side if nobody asked for it yet, then carries out
// what waited from before the first showing; gives the GUI side, null when it is gone.
struct CatchUp {
    std::shared_ptr<WindowCore> core;
    bool build;
    std::vector<std::function<void(WindowHost&)>> steps;

    WindowHost* operator()() const {
        if (build)
            (new WindowHost(core))->build();
        WindowHost* host = core->host;
        if (host)
            for (const auto& step : steps)
                step(*host);
        return host;
    }
};

CatchUp takeCatchUp(const std::shared_ptr<WindowCore>& core, bool& realised,
                    std::vector<std::function<void(WindowHost&)>>& pending) {
    CatchUp catchUp{core, !realised, {}};
    realised = true;
    catchUp.steps.swap(pending);
    return catchUp;
}

} // namespace

// Everything the procedure asks of its window before the window is first shown waits here and
// goes to the GUI thread in one task with the first question, or with the first showing: the
// widgets, the opening, the restored placement and the showing then cost a turn or two of the
// GUI thread's loop rather than one each.
template <class R, class F> R Window::ask(R fallback, F work) const {
    if (!core_)
        return fallback;
    placement_.reset();
    return callOnGui<R>(
        [catchUp = takeCatchUp(core_, realised_, pending_), work = std::move(work),
         fallback]() -> R {
            WindowHost* host = catchUp();
            return host ? work(*host) : fallback;
        },
        fallback);
}

template <class F> void Window::tell(F work) {
    if (!core_)
        return;
    placement_.reset();
    // The GUI thread's own windows (the frame) gain nothing by waiting.
    if (!shown_ && !detail::onGuiThread()) {
        pending_.emplace_back(std::move(work));
        return;
    }
    send(std::move(work));
}

template <class F> void Window::send(F work) {
    placement_.reset();
    auto all = [catchUp = takeCatchUp(core_, realised_, pending_), work = std::move(work)] {
        WindowHost* host = catchUp();
        if (!host)
            return false;
        work(*host);
        return true;
    };
    if (detail::onGuiThread()) {
        all();
        return;
    }
    // Nothing to answer, so the procedure goes on at once; the work keeps its place in the
    // GUI thread's queue, before anything asked later.
    detail::postToGui(std::make_unique<WindowTask<decltype(all)>>(core_, std::move(all)));
}

Window::~Window() {
    close();
}
Window::Window(Window&&) noexcept = default;

Window& Window::operator=(Window&& other) noexcept {
    if (this != &other) {
        close(); // the window this one held goes, as it would at the end of its life
        core_ = std::move(other.core_);
        placement_ = std::move(other.placement_);
        placementChanges_ = other.placementChanges_;
        pending_ = std::move(other.pending_);
        realised_ = std::exchange(other.realised_, false);
        event_ = other.event_;
        field_ = other.field_;
        value_ = other.value_;
        valueStale_ = other.valueStale_;
        closePending_ = other.closePending_;
        shown_ = other.shown_;
    }
    return *this;
}

Window Window::build(const WindowDef& definition, std::span<const Binding> bindings) {
    Window window;
    auto core = std::make_shared<WindowCore>();
    core->definition = &definition;
    core->bindings.assign(bindings.begin(), bindings.end());
    window.core_ = std::move(core);
    return window;
}

bool Window::hasWidget() const noexcept {
    return core_ && core_->hasWidget;
}

void Window::open() {
    tell([](WindowHost& host) { host.open(); });
}

void Window::close() {
    if (!core_)
        return;
    pending_.clear(); // a window never asked about has no widgets to discard
    placement_.reset();
    if (realised_)
        send([](WindowHost& host) { delete &host; });
    core_->queue.close();
    core_.reset();
    realised_ = false;
}

bool Window::nextEvent() {
    if (!core_)
        return false;
    // The first wait shows the window, so that what the procedure set up before its loop
    // (its placement above all) is in place when the user first sees it.
    if (!shown_ || closePending_) {
        send([refused = closePending_](WindowHost& host) {
            if (refused)
                emit host.closeRefused();
            host.showNow();
        });
        shown_ = true;
    }
    closePending_ = false;
    placement_.reset(); // the user may move the window while the procedure waits
    std::optional<QueuedEvent> next = core_->queue.wait();
    if (!next) {
        event_ = Event::None;
        field_ = 0;
        return false;
    }
    event_ = next->event;
    field_ = next->control;
    value_ = next->value;
    valueStale_ = false;
    closePending_ = event_ == Event::CloseDown;
    if (closePending_)
        takeClosingPlacement();
    // A bound variable takes the control's new state when its change is reported.
    if (event_ == Event::Accepted)
        if (std::uint8_t* variable = core_->variableOf(field_))
            *variable = static_cast<std::uint8_t>(value_);
    return true;
}

bool Window::applyDefault() {
    closePending_ = false;
    if (!isCloseRequest(event_))
        return true;
    // Only the frame has anything to do first: close the windows it owns.
    if (core_->definition->kind != WindowKind::ApplicationFrame)
        return false;
    return !ask(true, [](WindowHost& host) { return host.closeRequestGranted(); });
}

Event Window::event() const {
    return event_;
}
int Window::field() const {
    return field_;
}
int Window::accepted() const {
    return event_ == Event::Accepted ? field_ : 0;
}

void Window::post(Event event, int control) {
    if (core_)
        core_->queue.push({event, control, 0});
}

ControlKind Window::controlKind(int control) const {
    // Fixed by the definition: no need to ask the widgets.
    if (!core_ || control < 1 || control > static_cast<int>(core_->definition->controls.size()))
        return ControlKind::None;
    return core_->definition->controls[control - 1].kind;
}

int Window::choice(ListId list) const {
    // The choice as it was when the list reported it, so that quick keystrokes each act on
    // their own entry.
    if (list == field_ && !valueStale_ &&
        (event_ == Event::Accepted || event_ == Event::NewSelection) &&
        controlKind(list) == ControlKind::List)
        return value_;
    return ask(0, [list](WindowHost& host) { return host.choice(list); });
}

void Window::setChoice(ListId list, int entry) {
    if (list == field_)
        valueStale_ = true;
    tell([=](WindowHost& host) { host.setChoice(list, entry); });
}

void Window::setControlText(int control, std::string_view text) {
    tell([control, text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))](
             WindowHost& host) { host.setText(control, text); });
}

bool Window::isChecked(CheckId check) const {
    return ask(false, [check](WindowHost& host) { return host.isChecked(check); });
}

void Window::setChecked(CheckId check, bool on) {
    if (!core_)
        return;
    if (std::uint8_t* variable = core_->variableOf(check))
        *variable = on ? 1 : 0;
    tell([=](WindowHost& host) { host.setChecked(check, on); });
}

int Window::currentTab(SheetId sheet) const {
    return ask(0, [sheet](WindowHost& host) { return host.currentTab(sheet); });
}

void Window::setCurrentTab(SheetId sheet, int tab) {
    tell([=](WindowHost& host) { host.setCurrentTab(sheet, tab); });
}

void Window::setWizard(SheetId sheet, bool on) {
    tell([=](WindowHost& host) { host.setWizard(sheet, on); });
}

void Window::setNoSheet(SheetId sheet, bool on) {
    tell([=](WindowHost& host) { host.setNoSheet(sheet, on); });
}

void Window::select(int control) {
    tell([control](WindowHost& host) { host.select(control); });
}

void Window::setEnabled(int control, bool on) {
    tell([=](WindowHost& host) { host.setEnabled(control, on); });
}

void Window::display() {
    if (!core_ || core_->bindings.empty())
        return;
    std::vector<std::pair<int, std::uint8_t>> values;
    for (const Binding& b : core_->bindings)
        values.emplace_back(b.control, *b.variable);
    tell([values = std::move(values)](WindowHost& host) { host.display(values); });
}

void Window::messageBox(std::string_view text) {
    if (!core_)
        return;
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (detail::onGuiThread()) {
        WindowHost* host = core_->host;
        if (!host)
            return;
        QEventLoop loop;
        bool closed = false;
        host->showMessageBox(message, [&] {
            closed = true;
            detail::wakeLoop(&loop);
        });
        while (!closed)
            detail::runLoop(loop);
        return;
    }
    // Wait on this thread only; the GUI thread shows the box and goes on.
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool closed = false;
    };
    auto done = std::make_shared<Done>();
    const bool shown = ask(false, [message, done](WindowHost& host) {
        host.showMessageBox(message, [done] {
            std::lock_guard lock(done->mutex);
            done->closed = true;
            done->cv.notify_all();
        });
        return true;
    });
    if (!shown)
        return;
    std::unique_lock lock(done->mutex);
    done->cv.wait(lock, [&] { return done->closed; });
}

std::optional<Window::Placement> Window::placement() const {
    if (placement_ && core_ && core_->placementChanges.load() == placementChanges_)
        return placement_;
    using Read = std::optional<std::pair<Placement, std::uint32_t>>;
    const Read read = ask(Read{}, [](WindowHost& host) -> Read {
        return std::pair{host.placement(), host.core().placementChanges.load()};
    });
    if (!read)
        return std::nullopt;
    placement_ = read->first;
    placementChanges_ = read->second;
    return placement_;
}

void Window::takeClosingPlacement() {
    std::optional<std::pair<Placement, std::uint32_t>> given;
    {
        std::lock_guard lock(core_->closingMutex);
        given.swap(core_->closingPlacement);
    }
    if (given) {
        placement_ = given->first;
        placementChanges_ = given->second;
    }
}

bool Window::isMaximized() const {
    if (placement_ && core_ && core_->placementChanges.load() == placementChanges_)
        return placement_->maximized;
    // The state alone: the whole placement asks the X server whether a window manager will
    // place a window not shown yet.
    return ask(false, [](WindowHost& host) { return host.isMaximized(); });
}
bool Window::isMinimized() const {
    return placement().value_or(Placement{}).minimized;
}
bool Window::isResizable() const {
    return core_ && core_->definition->resizable;
}
std::int32_t Window::x() const {
    return placement().value_or(Placement{}).x;
}
std::int32_t Window::y() const {
    return placement().value_or(Placement{}).y;
}
std::int32_t Window::width() const {
    return placement().value_or(Placement{}).width;
}
std::int32_t Window::height() const {
    return placement().value_or(Placement{}).height;
}
void Window::setMaximized(bool on) {
    tell([on](WindowHost& host) { host.setMaximized(on); });
}
void Window::setMinimized(bool on) {
    tell([on](WindowHost& host) { host.setMinimized(on); });
}
void Window::setPosition(std::int32_t x, std::int32_t y) {
    tell([x, y](WindowHost& host) { host.setPosition(x, y); });
}
void Window::setSize(std::int32_t width, std::int32_t height) {
    tell([width, height](WindowHost& host) { host.setSize(width, height); });
}
bool Window::atOnce(const std::function<void()>& steps) {
    return ask(false, [&steps](WindowHost&) {
        steps();
        return true;
    });
}

} // namespace rt
