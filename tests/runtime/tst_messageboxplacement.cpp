// Where a message box goes: over the frame while it is visible, else over what its window
// covers of the work area, then kept inside the work area.

#include "runtime/MessageBox.h"

#include <QTest>

#include <optional>

// Feeds rt::MessageBox::position a box size, an optional frame and a window rectangle, and
// compares the top-left corner it returns. The metatype lets a table column hold the optional
// frame. All rows share the work area set in position().
Q_DECLARE_METATYPE(std::optional<QRect>)

class TestMessageBoxPlacement : public QObject {
    Q_OBJECT
private slots:
    void position_data() {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<std::optional<QRect>>("frame");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");
        const QRect window(500, 400, 300, 200);
        // x = 100 + (400 - 100) / 2 = 250, y = 100 + (300 - 50) / 2 = 225.
        QTest::newRow("centred over the frame")
            << QSize(100, 50) << std::optional(QRect(100, 100, 400, 300)) << window
            << QPoint(250, 225);
        // Centring gives x = 1350, which is pulled back to 1280 - 100 = 1180.
        QTest::newRow("frame past the right edge")
            << QSize(100, 50) << std::optional(QRect(1200, 100, 400, 300)) << window
            << QPoint(1180, 225);
        // Centring gives y = 1025, pulled up to 1000 - 50 = 950.
        QTest::newRow("frame past the bottom edge (work area ends above the panel)")
            << QSize(100, 50) << std::optional(QRect(100, 900, 400, 300)) << window
            << QPoint(250, 950);
        // Centring gives (-250, -200), so both coordinates are raised to 0.
        QTest::newRow("frame partly off to the left and top")
            << QSize(300, 200) << std::optional(QRect(-300, -250, 400, 300)) << window
            << QPoint(0, 0);
        QTest::newRow("no frame: over the window")
            << QSize(100, 50) << std::optional<QRect>() << window << QPoint(600, 475);
        // The covered part is 100 x 100 at (1180, 900), which gives y = 925. Centring on the whole
        // window and then clamping would give 950.
        QTest::newRow("no frame: over the part of the work area the window covers")
            << QSize(100, 50) << std::optional<QRect>() << QRect(1180, 900, 400, 200)
            << QPoint(1180, 925);
        // Nothing is covered, so the box is centred at (1280 - 100) / 2 = 590 and (1000 - 50) / 2
        // = 475.
        QTest::newRow("no frame, window off screen: the whole work area")
            << QSize(100, 50) << std::optional<QRect>() << QRect(3000, 3000, 300, 200)
            << QPoint(590, 475);
        // The left and top limits must win: fitting the right and bottom edges alone would give
        // (-220, -200).
        QTest::newRow("larger than the work area: its top-left stays visible")
            << QSize(1500, 1200) << std::optional(QRect(100, 100, 400, 300)) << window
            << QPoint(0, 0);
    }
    void position() {
        QFETCH(QSize, box);
        QFETCH(std::optional<QRect>, frame);
        QFETCH(QRect, window);
        QFETCH(QPoint, expected);
        const QRect work(0, 0, 1280, 1000); // a screen of 1280 x 1024 with a 24-pixel panel below
        QCOMPARE(rt::MessageBox::position(box, frame, window, work), expected);
    }
};

QTEST_MAIN(TestMessageBoxPlacement)
#include "tst_messageboxplacement.moc"
