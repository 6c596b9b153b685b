/*
 * Turns the image into tightly packed grey bytes, hands them to a zbar scanner limited to QR
 * codes, and collects the text of each symbol found.
 */
#include "qr_reader.h"

#include <memory>
#include <zbar.h>

using namespace zbar; // in C++ the C API lives in this namespace

QStringList readQrCodes(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // zbar wants the rows packed without padding.
    QByteArray packed;
    // QImage pads its rows to four bytes: at a width of 101 a row takes 104, of which only 101 are
    // copied.
    packed.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());

    std::unique_ptr<zbar_image_scanner_t, decltype(&zbar_image_scanner_destroy)> scanner(
        zbar_image_scanner_create(), &zbar_image_scanner_destroy);
    // Every symbol type is switched off first and QR alone back on; in the other order QR would be
    // disabled too.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar_image_t, decltype(&zbar_image_destroy)> frame(zbar_image_create(),
                                                                       &zbar_image_destroy);
    zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame.get(), unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler the bytes still belong to packed, which must outlive the frame. It
    // is declared earlier, so it is destroyed later.
    zbar_image_set_data(frame.get(), packed.constData(), unsigned(packed.size()), nullptr);

    QStringList texts;
    // Zero means no symbol and a negative result an error; both give an empty list.
    if (zbar_scan_image(scanner.get(), frame.get()) > 0)
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(frame.get()); symbol;
             symbol = zbar_symbol_next(symbol))
            texts << QString::fromUtf8(zbar_symbol_get_data(symbol),
                                       int(zbar_symbol_get_data_length(symbol)));
    return texts;
}
