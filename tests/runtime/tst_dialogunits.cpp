// Dialog units: the base units of a font, the rounding, and the round trip that makes a
// remembered placement come back as the same numbers.

#include "runtime/DialogUnits.h"

#include <QApplication>
#include <QFont>
#include <QTest>

// Checks the arithmetic of rt::DialogUnits and the base units it takes from a font. The rounding
// and round-trip tests are table-driven: QtTest runs each once for every row its _data function
// adds. The last test measures the application's font instead.
class TestDialogUnits : public QObject {
    Q_OBJECT
private slots:
    void mulDivRoundsHalfAwayFromZero_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 8 << 7 << 4 << 14;
        // 6 / 4 is 1.5 and goes up to 2, while 5 / 4 in the next row is 1.25 and goes down to 1.
        QTest::newRow("half up") << 1 << 6 << 4 << 2;
        QTest::newRow("below half") << 1 << 5 << 4 << 1;
        // -1.5 becomes -2; rounding halves upwards would give -1.
        QTest::newRow("negative half") << -1 << 6 << 4 << -2;
        QTest::newRow("negative below half") << -1 << 5 << 4 << -1;
        // The quotient, 3500000000, does not fit an int, so the largest int is expected.
        QTest::newRow("no overflow") << 2000000000 << 7 << 4 << INT32_MAX;
    }
    void mulDivRoundsHalfAwayFromZero() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(rt::DialogUnits::mulDiv(a, b, c), result);
    }

    void roundTripIsExact_data() {
        QTest::addColumn<int>("baseX");
        QTest::addColumn<int>("baseY");
        QTest::newRow("small font") << 5 << 11;
        QTest::newRow("default font") << 7 << 14;
        QTest::newRow("odd bases") << 9 << 17;
        QTest::newRow("large font") << 15 << 31;
    }
    void roundTripIsExact() {
        QFETCH(int, baseX);
        QFETCH(int, baseY);
        const rt::DialogUnits du(baseX, baseY);
        for (int v = -5000; v <= 5000; ++v) {
            // Works only while a unit spans at least one pixel, hence bases of at least 4 across
            // and 8 down. With base 7, 1 unit is 1.75 pixels, rounded to 2, and 2 pixels are 1.14
            // units, rounded to 1.
            QCOMPARE(du.toUnitsX(du.toPixelsX(v)), v);
            QCOMPARE(du.toUnitsY(du.toPixelsY(v)), v);
        }
    }

    void basesComeFromTheFont() {
        const QFont font = QApplication::font();
        const rt::DialogUnits du = rt::DialogUnits::forFont(font);
        const QFontMetrics metrics(font);
        QCOMPARE(du.baseY(), metrics.height());
        const int alphabet =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // baseX is a rounded average over 52 letters; half a pixel of rounding on each makes at
        // most 26.
        QVERIFY(qAbs(du.baseX() * 52 - alphabet) <= 26);
        QCOMPARE(du.toPixelsX(4), du.baseX());
        QCOMPARE(du.toPixelsY(8), du.baseY());
    }
};

QTEST_MAIN(TestDialogUnits)
#include "tst_dialogunits.moc"
