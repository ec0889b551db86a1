#!/usr/bin/env bash
# Draws the window icon's pictures from the theme icon (packaging/io.github.quorvane.Quorvane.svg)
# with Qt's own SVG icon engine (libqt6svg6), at the sizes an X11 window manager is given for a
# scalable icon. The program carries these pictures, so that it need not load the SVG engine
# before its first paint. Beside them goes net-wm-icon.argb: the same pictures as X11 window
# managers read them from a window's _NET_WM_ICON (for each, its width, height and
# unpremultiplied ARGB pixels, as 32-bit little-endian numbers; what Qt would send for these
# pictures), so that the program need not decode a picture to give a window its icon.
# Run it after a change to the SVG and commit the pictures.
# Usage: render-icons.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/render.cpp" <<'CPP'
#include <QGuiApplication>
#include <QIcon>
#include <QFile>
#include <QPixmap>
#include <QtEndian>
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QIcon icon(QString::fromLocal8Bit(argv[1]));
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QByteArray packed;
    const auto put = [&packed](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        packed.append(reinterpret_cast<const char*>(&little), sizeof little);
    };
    for (int size : {16, 32, 64, 128}) {
        const QString png = QStringLiteral("%1/%2.png").arg(dir).arg(size);
        if (!icon.pixmap(size, size).save(png))
            return 1;
        // Read back as the program's pixmaps hold it: premultiplied, then unpremultiplied.
        const QImage picture = QPixmap(png).toImage().convertToFormat(QImage::Format_ARGB32);
        put(picture.width());
        put(picture.height());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                put(picture.pixel(x, y));
    }
    QFile out(dir + QStringLiteral("/net-wm-icon.argb"));
    return out.open(QIODevice::WriteOnly) && out.write(packed) == packed.size() ? 0 : 1;
}
CPP
g++ -std=c++20 -fPIC "$tmp/render.cpp" -o "$tmp/render" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/render" "$top/packaging/io.github.quorvane.Quorvane.svg" \
    "$top/packaging/icons"
