#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

// The operator's picture in a 52x52 box with a 1 px cyan border. Without a picture address the
// person-outline icon stands in the box. With one, the picture is fetched from the avatar source
// and drawn to cover the box, cropped to it; while it loads, and for good when it cannot be
// loaded or is refused, the box stays empty. `service` is where the service is: the picture may
// come from its own origin.
class AvatarBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSize = 52;
    // A picture for the box may be no larger than this, decoded: a small file may declare a huge
    // image.
    static constexpr int decodedLimitMiB = 32;

    AvatarBox(const std::optional<QString> &avatarUrl, const QUrl &service,
              QWidget *parent = nullptr);

    bool hasPicture() const { return !_picture.isNull(); }
    // Whether the picture is still being fetched.
    bool isLoading() const { return _loading; }

    // The picture in the bytes, or a null image when they hold none or one over the decoded limit.
    static QImage decodePicture(const QByteArray &bytes);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> _load(QUrl url, QUrl service);

    const bool _showsIcon;
    bool _loading = false;
    QImage _picture;
};
