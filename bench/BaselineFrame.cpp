// The start-up baseline: a bare Qt frame with what the program's frame shows, built straight
// from Qt: the same title, menu bar (commands, menus, items, status texts), status bar with
// four zones and MDI client area of the same size. No runtime, no settings file, no threads.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace {

struct Item {
    const char* menu; // null: a command on the bar itself
    const char* text;
    const char* message;
};

// clang-format off
constexpr Item Items[] = {
    {nullptr,   "Changing Tabs",          ""},
    {nullptr,   "Call A Procedure",       ""},
    {nullptr,   "Prettier",               ""},
    {"&File",   "P&rint Setup...",        "Setup Printer"},
    {"&File",   "",                       ""},
    {"&File",   "E&xit",                  "Exit this application"},
    {"&Edit",   "Cu&t",                   "Remove item to Windows Clipboard"},
    {"&Edit",   "&Copy",                  "Copy item to Windows Clipboard"},
    {"&Edit",   "&Paste",                 "Paste contents of Windows Clipboard"},
    {"&Window", "T&ile",                  "Make all open windows visible"},
    {"&Window", "&Cascade",               "Stack all open windows"},
    {"&Window", "&Arrange Icons",         "Align all window icons"},
    {"&Help",   "&Contents",              "View the contents of the help file"},
    {"&Help",   "&Search for Help On...", "Search for help on a subject"},
    {"&Help",   "&How to Use Help",       "How to use Windows Help"},
};
// clang-format on

constexpr int ZoneWidths[] = {-1, 80, 120, 45}; // dialog units; -1 takes the rest

} // namespace

int main(int argc, char** argv) {
    // Its menu bar is its own, as the program's is: said before the QApplication, no menu bar
    // asks the session bus whether a global one could take it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication application(argc, argv);
    const QFontMetrics metrics(QApplication::font());
    const int baseX = (metrics.horizontalAdvance(
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) +
                       26) /
                      52;
    const int baseY = metrics.height();
    auto unitsX = [baseX](int du) { return (du * baseX + 2) / 4; };
    auto unitsY = [baseY](int du) { return (du * baseY + 4) / 8; };

    QMainWindow frame;
    frame.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMaximizeButtonHint);
    frame.setWindowTitle(QStringLiteral("Orvella Demo APP"));
    auto* client = new QMdiArea(&frame);
    frame.setCentralWidget(client);

    QMenuBar* bar = frame.menuBar();
    bar->setNativeMenuBar(false);
    QMenu* menu = nullptr;
    for (const Item& item : Items) {
        if (!item.menu) {
            bar->addAction(QString::fromUtf8(item.text));
            continue;
        }
        if (!menu || menu->title() != QString::fromUtf8(item.menu))
            menu = bar->addMenu(QString::fromUtf8(item.menu));
        if (!*item.text)
            menu->addSeparator();
        else
            menu->addAction(QString::fromUtf8(item.text))
                ->setStatusTip(QString::fromUtf8(item.message));
    }

    QStatusBar* status = frame.statusBar();
    for (int width : ZoneWidths) {
        auto* zone = new QLabel(status);
        zone->setFrameShape(QFrame::Panel);
        zone->setFrameShadow(QFrame::Sunken);
        if (width < 0) {
            zone->setMinimumWidth(unitsX(1));
            status->addWidget(zone, 1);
        } else {
            zone->setFixedWidth(unitsX(width));
            status->addPermanentWidget(zone);
        }
    }

    // The client area gets the frame's defined size; menu bar and status bar come on top.
    frame.resize(unitsX(310), unitsY(195));
    frame.layout()->activate();
    frame.resize(frame.size() + QSize(unitsX(310), unitsY(195)) - client->size());
    frame.show();
    return application.exec();
}
