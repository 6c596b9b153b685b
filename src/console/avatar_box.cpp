/*
 * Shows a picture fetched in the background, an icon when there is no address, or just the frame.
 * The constructor chooses between icon and fetch once. _load() then waits for the bytes, decodes
 * them, stores the result and asks for a repaint. A failed fetch and undecodable bytes both end as
 * a null picture, which paintEvent() draws as an empty box.
 */
#include "console/avatar_box.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include "core/detached_task.h"
#include "kit/device_pixels.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "services/avatar_source.h"

namespace {

constexpr int iconSize = 30;

// The centred part of the picture that has the target's proportions.
QRectF coverSource(QSizeF picture, QSizeF target) {
    // The larger ratio makes the picture cover the target on both axes. For a 200x100 picture and
    // a 50x50 target the scale is 0.5, the part shown is 100x100, and it starts at (50, 0).
    const qreal scale =
        std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown = target / scale;
    return QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
        shown);
}

} // namespace

AvatarBox::AvatarBox(const std::optional<QString> &avatarUrl, const QUrl &service, QWidget *parent)
    : QWidget(parent)
    , _showsIcon(!avatarUrl) {
    setFixedSize(boxSize, boxSize);
    if (avatarUrl) {
        // Set before the call, since _load() may finish before it returns; set afterwards, the
        // flag would then stay true.
        _loading = true;
        runDetached(_load(QUrl(*avatarUrl), service));
    }
}

QImage AvatarBox::decodePicture(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Checked against the size the file declares, before anything is allocated.
    reader.setAllocationLimit(decodedLimitMiB);
    return reader.read();
}

// Both addresses are taken by value: the coroutine can outlive the constructor's arguments.
QCoro::Task<> AvatarBox::_load(QUrl url, QUrl service) {
    QPointer<AvatarBox> self(this);
    const std::optional<QByteArray> bytes =
        co_await AvatarSource::fetch(std::move(url), std::move(service));
    const QImage picture = bytes ? decodePicture(*bytes) : QImage();
    // The box may have been destroyed during the wait, so no member is touched before this test.
    if (!self)
        co_return;
    _loading = false;
    _picture = picture;
    update();
}

void AvatarBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF inside = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (hasPicture()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(inside, _picture, coverSource(_picture.size(), inside.size()));
    } else if (_showsIcon) {
        painter.setFont(Icons::font(iconSize));
        painter.setPen(Theme::cyan);
        painter.drawText(rect(), Qt::AlignCenter, Icons::text(Icons::noAvatar));
    }
    DevicePixels(painter).fillFrame(painter, rect(), 1, Theme::cyan);
}
