#include "runtime/HelpViewer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace rt {

void showHelpOnHelp() {
#ifndef Q_OS_WIN
    // The desktop's help viewer is yelp, whose own help is the page help:yelp. The program and
    // its argument are fixed and no shell is involved; only absolute PATH entries count, so a
    // relative one cannot pick up a "yelp" from wherever the program was started.
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("PATH").split(QDir::listSeparator()))
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    if (dirs.isEmpty())
        return;
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("yelp"), dirs);
    if (!viewer.isEmpty())
        QProcess::startDetached(viewer, {QStringLiteral("help:yelp")});
#endif
    // Windows has had no help viewer of its own since WinHelp was dropped: nothing to open.
}

} // namespace rt
