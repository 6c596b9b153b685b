#include "boot/boot_screen.h"

#include <QCoroTimer>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "kit/grid_background.h"
#include "kit/plain_label.h"
#include "kit/screen_host.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "services/api_service.h"
#include "services/operator_profile.h"
#include "services/secure_storage.h"

using namespace std::chrono_literals;

class BootProgressBar : public QWidget {
public:
    explicit BootProgressBar(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(2);
    }

    void setValue(double share, const QColor &fill) {
        _share = share;
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::withOpacity(Theme::darkGreen, 0.1));
        painter.fillRect(QRectF(0, 0, width() * std::clamp(_share, 0.0, 1.0), height()), _fill);
    }

private:
    double _share = 0;
    QColor _fill;
};

BootScreen::BootScreen(QWidget *parent)
    : QWidget(parent) {
    auto *column = new QWidget(this);
    column->setFixedWidth(500);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *caption = new PlainLabel(QStringLiteral("DROVIK_OS BOOTLOADER"), column);
    caption->setFont(Theme::font(12));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::darkGreen.name()));
    _bar = new BootProgressBar(column);
    auto *statusLine = new PlainLabel(column);
    statusLine->setFont(Theme::font(14, Theme::Weight::bold));
    statusLine->setWordWrap(true);
    // The status may carry the version the service names.
    statusLine->setMaximumLines(3);
    _statusLine = statusLine;

    columnLayout->addWidget(caption);
    columnLayout->addSpacing(20);
    columnLayout->addWidget(_bar);
    columnLayout->addSpacing(20);
    columnLayout->addWidget(_statusLine);

    auto *grid = new GridBackground(0.02);
    auto *centring = new QVBoxLayout(grid);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column, 0, Qt::AlignCenter);
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(grid);
    TitleBar::attachTo(this);

    _refresh();
    runDetached(_bootSequence());
}

void BootScreen::_setState(const QString &status, double progress, bool isUpdating) {
    _status = status;
    _progress = progress;
    _isUpdating = isUpdating;
    _refresh();
}

void BootScreen::_refresh() {
    const QColor accent = _isUpdating ? Theme::amber : Theme::cyan;
    _bar->setValue(_progress, accent);
    _statusLine->setText(_status);
    _statusLine->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    emit stateChanged();
}

QCoro::Task<> BootScreen::_bootSequence() {
    QPointer<BootScreen> self(this);
    co_await QCoro::sleepFor(500ms);
    if (!self)
        co_return;
    co_await _checkForUpdates();
    if (!self || _isUpdating)
        co_return;

    _setState(QStringLiteral("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]"), 0.4);
    std::optional<QString> token;
    try {
        token = co_await SecureStorage::getToken();
    } catch (const SecureStorageError &) {
        // An unreadable store is treated as an empty one; it is left as it is.
    }
    if (!self)
        co_return;
    if (!token) {
        _routeToWelcome();
        co_return;
    }

    _setState(QStringLiteral("[ ТОКЕН НАЙДЕН. СВЯЗЬ С УЗЛОМ... ]"), 0.7);
    const ApiResult result = co_await ApiService::autoLogin(*token);
    if (!self)
        co_return;
    if (result.success) {
        if (result.data.isObject())
            _finalizeBoot(result.data.toObject());
        else
            _routeToWelcome();
        co_return;
    }
    try {
        co_await SecureStorage::deleteToken();
    } catch (const SecureStorageError &) {
        // The token stays; the operator still lands on the welcome screen.
    }
    if (self)
        _routeToWelcome();
}

void BootScreen::_finalizeBoot(const QJsonObject &profile) {
    if (!ScreenHost::isShown(this))
        return;
    const std::optional<ConsoleProfile> console = consoleProfileFrom(profile, NameForm::asReceived);
    if (!console) {
        _routeToWelcome();
        return;
    }
    _setState(QStringLiteral("[ ДОСТУП РАЗРЕШЕН. ЗАПУСК... ]"), 1.0);
    emit consoleReady(*console);
}

void BootScreen::_routeToWelcome() {
    if (ScreenHost::isShown(this))
        emit welcomeNeeded();
}
