// The gallery's layout audit: each way a layout can fail to fit its widgets is reported, and a
// window that fits everything (a scroll area's tall content included) reports nothing.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "kit/hacker_button.h"
#include "kit/theme.h"
#include "layout_audit.h"

namespace {

using WindowMaker = std::function<QWidget *()>;

// A shown 300x200 window with a row of two buttons; `spoil` then breaks what the layout did.
QWidget *row(const std::function<void(QPushButton *, QPushButton *)> &spoil = {}) {
    // The caller owns the window, which owns the layout and both buttons.
    auto *window = new QWidget;
    auto *layout = new QHBoxLayout(window);
    auto *first = new QPushButton(QStringLiteral("first"));
    auto *second = new QPushButton(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window->resize(300, 200);
    window->show();
    // The layout has to place the buttons before `spoil` moves them; done earlier, the change
    // would be overwritten by the layout.
    QApplication::processEvents();
    if (spoil)
        spoil(first, second);
    return window;
}

// Unlike row(), this breaks nothing afterwards: a faulty case sets its limits on the component
// beforehand, and the layout has to work within them.
QWidget *column(QWidget *component, QSize size = {300, 200}) {
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(component);
    window->resize(size);
    window->show();
    QApplication::processEvents();
    return window;
}

QWidget *scrolling(QSize content) {
    auto *area = new QScrollArea;
    auto *inside = new QWidget;
    // The fixed size keeps the content from shrinking to the view: 200x900 in a 300x200 window
    // only scrolls down, while 900x100 is also too wide for it.
    inside->setFixedSize(content);
    area->setWidget(inside);
    return column(area);
}

const QString longText = QStringLiteral("A TEXT FAR WIDER THAN THE FIFTY PIXELS IT IS GIVEN");

} // namespace

class TestLayoutAudit : public QObject {
    Q_OBJECT

private slots:
    // An empty fault means that the audit must report nothing at all; otherwise the text is a
    // fragment that at least one reported line must contain.
    void reportsWhatDoesNotFit_data() {
        QTest::addColumn<WindowMaker>("make");
        QTest::addColumn<QString>("fault");
        QTest::newRow("fitting row") << WindowMaker([] { return row(); }) << QString();
        QTest::newRow("tall content of a scroll area") << WindowMaker([] {
            return scrolling({200, 900});
        }) << QString();
        // At x = 280 only 20 of the window's 300 pixels are left, less than the button's width.
        QTest::newRow("outside the window") << WindowMaker([] {
            return row([](QPushButton *, QPushButton *second) { second->move(280, 10); });
        }) << "QPushButton reaches outside the window";
        // The second button's top left corner is put on the centre of the first, so they share
        // about a quarter of it.
        QTest::newRow("siblings overlapping") << WindowMaker([] {
            return row([](QPushButton *first, QPushButton *second) {
                second->move(first->geometry().center());
            });
        }) << "QPushButton lies over QPushButton";
        QTest::newRow("squeezed below its least size") << WindowMaker([] {
            return row([](QPushButton *first, QPushButton *) { first->resize(8, 30); });
        }) << "QPushButton is narrower than it needs";
        // Only the height is capped, at 40 pixels; the caption wraps to the width it gets and then
        // needs more lines than fit.
        QTest::newRow("wrapped caption cut short") << WindowMaker([] {
            auto *button = new HackerButton(longText, Theme::cyan, 200);
            button->setMaximumHeight(40);
            return column(button);
        }) << "HackerButton is lower than its width needs";
        QTest::newRow("label narrower than its line") << WindowMaker([] {
            auto *label = new QLabel(longText);
            label->setFixedWidth(50);
            return column(label);
        }) << "QLabel cuts its text";
        // With word wrap on, the width of 50 is no fault by itself; the height of 20 is what
        // cannot hold all the lines.
        QTest::newRow("wrapped label lower than its lines") << WindowMaker([] {
            auto *label = new QLabel(longText);
            label->setWordWrap(true);
            label->setFixedSize(50, 20);
            return column(label);
        }) << "QLabel cuts its text";
        QTest::newRow("content wider than its scroll area") << WindowMaker([] {
            return scrolling({900, 100});
        }) << "is wider than its scroll area shows";
    }
    void reportsWhatDoesNotFit() {
        QFETCH(WindowMaker, make);
        QFETCH(QString, fault);
        // Deletes the window and all its children on each way out, the early return included.
        const std::unique_ptr<QWidget> window(make());
        const QStringList faults = LayoutAudit::faults(window.get());
        if (fault.isEmpty()) {
            QCOMPARE(faults, QStringList());
            return;
        }
        QVERIFY2(!faults.filter(fault).isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Two windows laid out alike list alike, and a moved widget changes the listing.
    void listingFollowsThePlaces() {
        const std::unique_ptr<QWidget> one(row());
        const std::unique_ptr<QWidget> two(row());
        QCOMPARE(LayoutAudit::listing(two.get()), LayoutAudit::listing(one.get()));
        // Two entries, one for each button: the window itself is not listed.
        QCOMPARE(LayoutAudit::listing(one.get()).size(), 2);
        // Only the second window is changed, so the first still serves as the reference.
        two->findChild<QPushButton *>()->move(0, 0);
        QVERIFY(LayoutAudit::listing(two.get()) != LayoutAudit::listing(one.get()));
    }
};

QTEST_MAIN(TestLayoutAudit)
#include "tst_layout_audit.moc"
