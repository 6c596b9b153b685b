/*
 * Checks what HoldToSignButton paints at three progress values, without simulating a press. The
 * single data-driven test sets the progress directly, grabs the widget, measures the run of
 * fill-coloured columns, and then compares the caption with a reference picture painted here. Both
 * pictures go through the same mask, so the comparison covers the shape and place of the caption
 * rather than exact shades.
 */
#include <QPainter>
#include <QTest>

#include "console/hold_to_sign_button.h"
#include "kit/theme.h"
#include "kit/wrapped_text.h"
#include "pixel_mask.h"
#include "pixel_probe.h"

namespace {

const QRgb cyan = 0xFF00FFFF;
const QRgb fillColour = 0x4D00FFFF; // cyan at 30%
constexpr int frame = 2;
constexpr int buttonWidth = 800;

// The caption is cyan at full strength; the fill under it is at 30%.
QImage captionMask(const QImage &image, QRect area) {
    return maskWhere(image, PixelProbe::near(QColor::fromRgba(cyan), 40), area);
}

// The caption as a 16 px bold text with the given letter spacing, centred over the fill.
QImage expectedCaption(QSize size, double progress, const QString &caption, qreal spacing) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF inner = QRectF(image.rect()).adjusted(frame, frame, -frame, -frame);
    // The fill is painted before the caption so that the letters lie on top of it at full
    // strength. Its width is a share of the inner width: 796 * 0.5 = 398 pixels at half.
    painter.fillRect(QRectF(inner.topLeft(), QSizeF(inner.width() * progress, inner.height())),
                     QColor::fromRgba(fillColour));
    QFont font = Theme::font(16, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    painter.setPen(QColor::fromRgba(cyan));
    // The text gets 20 pixels less on each side than the fill, which leaves 796 - 40 = 756 pixels
    // to lay it out in.
    WrappedText::paint(painter, inner.adjusted(20, 0, -20, 0), font, caption, Qt::AlignHCenter);
    return image;
}

} // namespace

class TestHoldButtonLook : public QObject {
    Q_OBJECT

private slots:
    void fillAndCaption_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("idle") << 0.0 << "[ ЗАЖМИТЕ КНОПКУ ДЛЯ ПОДТВЕРЖДЕНИЯ И ОТКАЗА ОТ ПРАВ ]"
                              << 2.0;
        QTest::newRow("half") << 0.5 << "[ ИДЕТ ФИКСАЦИЯ СИГНАТУРЫ... 50% ]" << 5.0;
        QTest::newRow("97%") << 0.97 << "[ ИДЕТ ФИКСАЦИЯ СИГНАТУРЫ... 97% ]" << 5.0;
    }
    void fillAndCaption() {
        QFETCH(double, progress);
        QFETCH(QString, caption);
        QFETCH(qreal, spacing);
        HoldToSignButton button;
        button.resize(buttonWidth, HoldToSignButton::holdHeight);
        button.setProgress(progress);
        const QImage drawn = PixelProbe::grab(&button);
        QCOMPARE(drawn.height(), 70);

        // The fill, read along a row above the caption: from the inner left edge over the
        // progress's share of the inner width.
        const int innerWidth = buttonWidth - 2 * frame;
        const QList<int> filled = PixelProbe::columnsWhere(
            drawn, frame + 2, PixelProbe::near(QColor::fromRgba(fillColour)));
        if (progress == 0) {
            QVERIFY2(filled.isEmpty(), qPrintable(QString::number(filled.size())));
        } else {
            QVERIFY(!filled.isEmpty());
            QCOMPARE(filled.first(), frame);
            // The share need not be a whole number of columns: 796 * 0.97 = 772.12, so a count one
            // off either way is accepted.
            QVERIFY2(std::abs(static_cast<double>(filled.size()) - innerWidth * progress) <= 1,
                     qPrintable(QString::number(filled.size())));
            QCOMPARE(filled.last() - filled.first() + 1, filled.size()); // one unbroken run
        }

        // The reference has no frame, so the compared area starts one pixel inside it and the
        // button's own frame stays out of both masks.
        const QRect inside = drawn.rect().adjusted(frame + 1, frame + 1, -frame - 1, -frame - 1);
        const QImage shown = captionMask(drawn, inside);
        // Two null images compare equal, so a null mask has to be ruled out before the comparison
        // means anything.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown,
                 captionMask(expectedCaption(drawn.size(), progress, caption, spacing), inside));
    }
};

QTEST_MAIN(TestHoldButtonLook)
#include "tst_hold_button_look.moc"
