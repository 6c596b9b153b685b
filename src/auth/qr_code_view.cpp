#include "auth/qr_code_view.h"

#include <QPainter>

#include <cmath>

#include <memory>
#include <qrencode.h>

#include "kit/device_pixels.h"

namespace {

using Symbol = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

// Null when the text cannot be encoded: libqrencode refuses an empty text and one too long
// for version 40.
Symbol encode(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0')) {
        // The mixed-mode encoder reads a C string; a text with NUL characters goes as bytes.
        return Symbol(QRcode_encodeData(int(bytes.size()),
                                        reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        0, QR_ECLEVEL_L),
                      &QRcode_free);
    }
    // Version 0 asks for the smallest that holds the text; with the 8-bit hint, runs of digits
    // and capitals still get their denser modes, and nothing is read as Kanji.
    return Symbol(QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1),
                  &QRcode_free);
}

} // namespace

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent) {
    setFixedSize(side, side);
}

void QrCodeView::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    const Symbol symbol = encode(text);
    _version = symbol ? symbol->version : 0;
    _modules = symbol ? symbol->width : 0;
    _dark.assign(static_cast<std::size_t>(_modules * _modules), false);
    for (std::size_t i = 0; i < _dark.size(); ++i)
        _dark[i] = symbol->data[i] & 1; // bit 0: a dark module
    update();
}

void QrCodeView::paintEvent(QPaintEvent *) {
    if (_modules == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Module i spans [edge(i), edge(i + 1)): every edge is a whole device pixel, shared by
    // neighbours, so that no module blurs into the next at any scale factor.
    const DevicePixels pixels(painter);
    const QPointF origin(pixels.snapX(quietMargin), pixels.snapY(quietMargin));
    const int inner = int(std::lround((side - 2 * quietMargin) * pixels.ratio()));
    const auto edge = [&](int i) { return qreal(i * inner / _modules) / pixels.ratio(); };
    for (int y = 0; y < _modules; ++y)
        for (int x = 0; x < _modules; ++x)
            if (isDark(x, y))
                painter.fillRect(QRectF(origin + QPointF(edge(x), edge(y)),
                                        origin + QPointF(edge(x + 1), edge(y + 1))),
                                 Qt::black);
}
