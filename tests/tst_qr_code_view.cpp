/*
 * Draws the QR widget into images and judges it by what can be seen: a reader must get the exact
 * text back, and the pixels must be solid black on an untouched background. setText() sets the
 * state that version(), moduleCount() and the painting are then checked against, with 0 for both
 * numbers when nothing could be encoded.
 */
#include <QPainter>
#include <QTest>

#include "auth/qr_code_view.h"
#include "qr_reader.h"

namespace {

const QString enrolmentLink =
    "otpauth://totp/Drovik%20OS:neo?secret=JBFHX9CSUMMI2IFV&issuer=Drovik%20OS";

// A link of exactly 300 characters.
QString longLink() {
    const QString head = "otpauth://totp/Drovik%20OS:neo?secret=";
    const QString tail = "&issuer=Drovik%20OS";
    // The head has 38 characters and the tail 19, so 243 letters fill the gap. Computing the gap
    // keeps the total at 300 if either part changes.
    return head + QString(300 - head.size() - tail.size(), u'q') + tail;
}

// The view as it shows on a white panel.
QImage onWhite(QrCodeView &view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // DrawChildren alone leaves out the widget's own background, so the white around the modules
    // is the image's fill.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestQrCodeView : public QObject {
    Q_OBJECT

private slots:
    // At level L the link needs version 4 and the long text version 11; level M would need
    // 5 and 13.
    void readsBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("enrolment link") << enrolmentLink << 4;
        QTest::newRow("300 characters") << longLink() << 11;
        // Version 0 marks a row whose version isn't pinned; only the text read back matters there.
        QTest::newRow("non-Latin")
            << "otpauth://totp/Дровик:нео?secret=JBFHX9CSUMMI2IFV&issuer=Дровик ОС ✓" << 0;
    }
    void readsBackExactly() {
        QFETCH(QString, text);
        QFETCH(int, version);
        QrCodeView view;
        view.setText(text);
        QCOMPARE(view.size(), QSize(140, 140));
        if (version)
            QCOMPARE(view.version(), version);
        // A QR symbol has 21 modules a side at version 1 and grows by 4 per version: version 4
        // gives 33 and version 11 gives 61.
        QCOMPARE(view.moduleCount(), 17 + 4 * view.version());
        QCOMPARE(readQrCodes(onWhite(view)), QStringList{text});
    }

    // Every pixel is black or untouched, and the symbol fills the area inside the quiet margin.
    void modulesAreSolidSquaresWithoutSeams() {
        QrCodeView view;
        // The long text gives 61 modules across 120 pixels, which doesn't divide evenly. Smoothed
        // module edges would show up here as half-transparent pixels.
        view.setText(longLink());
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QRect dark;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY2(pixel == qRgba(0, 0, 0, 255) || qAlpha(pixel) == 0,
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
                if (qAlpha(pixel))
                    dark |= QRect(x, y, 1, 1);
            }
        QCOMPARE(dark, QRect(10, 10, 120, 120));
        // The top-left finder pattern's outer ring is seven modules wide, without a gap.
        const int ring = 10 + 7 * 120 / view.moduleCount();
        // With 61 modules the ring ends at 10 + 840 / 61 = 23, rounded down, so x runs from 10 to
        // 22 and stays inside the ring.
        for (int x = 10; x < ring; ++x)
            QCOMPARE(image.pixel(x, 10), qRgba(0, 0, 0, 255));
    }

    void unencodableTextLeavesTheAreaEmpty_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // The largest QR symbol holds 2953 bytes at level L, so this text fits no version.
        QTest::newRow("5000 characters") << QString(5000, u'x');
    }
    void unencodableTextLeavesTheAreaEmpty() {
        QFETCH(QString, text);
        QrCodeView view;
        // A valid code is set first, so the test also proves that the refused text clears the old
        // symbol.
        view.setText(enrolmentLink);
        view.setText(text);
        QCOMPARE(view.version(), 0);
        QCOMPARE(view.moduleCount(), 0);
        const QImage image = onWhite(view);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    }

    void textWithNulCharactersIsEncoded() {
        QrCodeView view;
        // The string is joined from parts because a plain literal would end at its first NUL when
        // converted.
        const QString text = QString("a") + QChar(0) + "b";
        view.setText(text);
        QCOMPARE(readQrCodes(onWhite(view)), QStringList{text});
    }
};

QTEST_MAIN(TestQrCodeView)
#include "tst_qr_code_view.moc"
