/*
 * Draws a framed avatar: the fetched picture, an icon when no address was given, or the bare
 * frame. The constructor starts the fetch as a coroutine, which suspends until the reply finishes,
 * then stores the picture and requests a repaint. A failed fetch or undecodable data leaves the
 * picture null.
 */
#include "screens/avatar_box.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "theme.h"
#include "widgets/hacker_ui/icons.h"

namespace {

constexpr int iconSize = 30;

// Demands a host and http or https, so file and data URLs are not loaded.
bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The centred part of the picture that has the target's proportions.
QRectF coverSource(QSizeF picture, QSizeF target) {
    // The larger ratio makes the picture cover the target. For 200x100 onto 50x50 the scale is
    // max(0.25, 0.5) = 0.5, so the source is 100x100 starting at x = 50. The picture must not be
    // empty, as its sides are divisors.
    const qreal scale =
        std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown = target / scale;
    return QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
        shown);
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

AvatarBox::AvatarBox(const std::optional<QString> &avatarUrl, QWidget *parent)
    : QWidget(parent)
    , _showsIcon(!avatarUrl) {
    setFixedSize(boxSize, boxSize);
    if (avatarUrl) {
        // Set before the call: with an unusable address _load() runs to its end without suspending
        // and clears the flag itself.
        _loading = true;
        _load(QUrl(*avatarUrl));
    }
}

QCoro::Task<> AvatarBox::_load(QUrl url) {
    // The box may be destroyed during the wait, so this pointer is checked before the results are
    // stored.
    QPointer<AvatarBox> self(this);
    QImage picture;
    if (isWebAddress(url)) {
        // The coroutine resumes inside the reply's own signal: both go from the event loop.
        const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(
            new QNetworkAccessManager);
        QNetworkReply *reply = network->get(QNetworkRequest(url));
        // Aborting finishes the reply with an error, which also ends the wait below. With the
        // reply as context, the timer lapses if the reply goes first.
        QTimer::singleShot(fetchDeadline, reply, &QNetworkReply::abort);
        co_await reply;
        if (reply->error() == QNetworkReply::NoError)
            picture = QImage::fromData(reply->readAll());
    }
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
    painter.setPen(QPen(Theme::cyan, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so that the 1-wide pen falls exactly on the outermost pixels.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
