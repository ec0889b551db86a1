#!/usr/bin/env bash
# Draws the window icon's pictures from the theme icon (packaging/io.github.quorvane.Quorvane.svg)
# with Qt's own SVG icon engine (libqt6svg6), at the sizes an X11 window manager is given for a
# scalable icon. The program carries these pictures, so that it need not load the SVG engine
# before its first paint. Run it after a change to the SVG and commit the pictures.
# Usage: render-icons.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/render.cpp" <<'CPP'
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QIcon icon(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32, 64, 128})
        if (!icon.pixmap(size, size).save(QStringLiteral("%1/%2.png").arg(argv[2]).arg(size)))
            return 1;
    return 0;
}
CPP
g++ -std=c++20 -fPIC "$tmp/render.cpp" -o "$tmp/render" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/render" "$top/packaging/io.github.quorvane.Quorvane.svg" \
    "$top/packaging/icons"
