#pragma once

#include <QImage>
#include <QStringList>

// Decodes the QR codes that an image shows, with zbar; the texts as zbar gives them.
QStringList readQrCodes(const QImage &image);
