#pragma once

#include <QUrl>
#include <QWidget>

#include "services/operator_profile.h"

class AvatarBox;
class QLabel;

// The top of the console's sidebar: avatar, name and identifier, the access level tag with the
// online mark, and a divider. The avatar is fetched as a destination of the service at `service`.
class OperatorHeader : public QWidget {
    Q_OBJECT
public:
    OperatorHeader(const ConsoleProfile &profile, int userLevel, const QUrl &service,
                   QWidget *parent = nullptr);

    AvatarBox *avatar() const { return _avatar; }
    QLabel *levelTag() const { return _levelTag; }

private:
    AvatarBox *_avatar = nullptr;
    QLabel *_levelTag = nullptr;
};
