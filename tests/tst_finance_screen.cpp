/*
 * Shows the finance screen at two window widths and checks that its texts, panel position, panel
 * width, colour and balance font stay the same in both. Each data row supplies one width, and the
 * theme is applied once before the rows run.
 */
#include <QLabel>
#include <QTest>

#include "app/drovik_app.h"
#include "console/finance_screen.h"
#include "kit/bracket_container.h"

class TestFinanceScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { DrovikApp::applyTheme(); }

    void fixedFiguresInAPanelThatDoesNotStretch_data() {
        QTest::addColumn<int>("areaWidth");
        QTest::newRow("narrow") << 600;
        QTest::newRow("wide") << 1600;
    }
    void fixedFiguresInAPanelThatDoesNotStretch() {
        QFETCH(int, areaWidth);
        FinanceScreen screen;
        screen.resize(areaWidth, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QStringList texts;
        // The list follows the order of the children, so the comparison fixes the order of the
        // labels too; the balance has to come last, because the checks below pick it with last().
        for (const QLabel *label : screen.findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{"ФИНАНСОВЫЙ УЗЕЛ // КОНТРОЛЬ АКТИВОВ",
                                     "ТЕКУЩИЙ БАЛАНС (ГОД):", "1,250,000.00 ₽"}));

        const auto *panel = screen.findChild<BracketContainer *>();
        QCOMPARE(panel->width(), 400);
        QCOMPARE(panel->x(), 0);
        QCOMPARE(panel->color(), QColor::fromRgba(0xFFFFB000));
        // The balance is not cut: its whole text fits in the panel.
        const auto *balance = screen.findChildren<QLabel *>().last();
        QVERIFY(balance->width() >= balance->fontMetrics().horizontalAdvance(balance->text()));
        QVERIFY(balance->font().bold());
        QCOMPARE(balance->font().pixelSize(), 32);
    }
};

QTEST_MAIN(TestFinanceScreen)
#include "tst_finance_screen.moc"
