/*
 * Replaces the running program when the service names another version: it asks for the version,
 * downloads the installer, has its signature checked, opens it and ends the process.
 * _checkForUpdates decides whether an update is due and _runUpdateSequence carries it out, with
 * fetchVerifiedInstaller doing the work that does not touch the screen. The steps are coroutines,
 * and the screen may be destroyed while one is suspended, so a QPointer is tested after a wait
 * before a member is used again. A failure before the download is written to the diagnostic output
 * or ends the check quietly; a later one is shown as a status.
 */
#include "boot_screen.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <optional>

#include "services/api_service.h"
#include "services/diagnostic_output.h"
#include "services/installer_download.h"
#include "services/platform.h"

using namespace std::chrono_literals;

namespace {

// The name brings its own slash, so the directory in front of it is expected without one.
const QString installerFileName = QStringLiteral("/drovik_setup.exe");

QString downloadStatus(qint64 percent) {
    // The first sign with its digit is the place marker and the second is plain text, so 42 is
    // shown as "42%".
    return QStringLiteral("[ ЗАГРУЗКА ОБНОВЛЕНИЯ... %1% ]").arg(percent);
}

void printCheckFailure(const QString &description) {
    printDiagnosticLine(QStringLiteral("[DEBUG] КРИТИЧЕСКИЙ СБОЙ ПРОВЕРКИ: ") + description);
}

// Downloads the installer into the temporary folder and checks its signature. Returns the path of
// an installer that passed, or nothing when any step failed.
QCoro::Task<std::optional<QString>> fetchVerifiedInstaller(QString downloadUrl,
                                                           DownloadProgress onProgress) {
    const QString temporaryDirectory = Platform::instance().temporaryDirectory();
    // With an empty directory the path would become "/drovik_setup.exe", a file at the root.
    if (temporaryDirectory.isEmpty())
        co_return std::nullopt;
    const QString installer = temporaryDirectory + installerFileName;
    const QUrl address(downloadUrl);
    const DownloadOutcome download = co_await downloadToFile(address, installer, onProgress);
    if (!download.completed)
        co_return std::nullopt;
    // The signature is checked after the download has completed, so a partial file is never
    // offered for checking.
    if (!co_await Platform::instance().verifyInstallerSignature(installer))
        co_return std::nullopt;
    co_return installer;
}

} // namespace

QCoro::Task<> BootScreen::_checkForUpdates() {
    // The pointer lives in the coroutine's frame and turns null when the screen is destroyed,
    // which the bare this pointer cannot show.
    QPointer<BootScreen> self(this);
    printDiagnosticLine(QStringLiteral("[DEBUG] ЗАПУСК ПРОВЕРКИ ОБНОВЛЕНИЙ..."));
    _setState(QStringLiteral("[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]"), _progress);

    printDiagnosticLine(QStringLiteral("[DEBUG] ЧИТАЕМ PACKAGE_INFO..."));
    QString runningVersion;
    try {
        runningVersion = Platform::instance().applicationVersion();
    } catch (const PlatformError &error) {
        printCheckFailure(QString::fromUtf8(error.what()));
        co_return;
    }
    printDiagnosticLine(QStringLiteral("[DEBUG] ТЕКУЩАЯ ВЕРСИЯ ПРИЛОЖЕНИЯ: ") + runningVersion);

    printDiagnosticLine(QStringLiteral("[DEBUG] ЗАПРОС К СЕРВЕРУ..."));
    const ApiResult result = co_await ApiService::checkUpdate();
    if (!self)
        co_return;
    printDiagnosticLine(QStringLiteral("[DEBUG] ОТВЕТ СЕРВЕРА: ") + result.toMapText());
    if (!result.success)
        co_return;
    if (!result.data.isObject()) {
        printCheckFailure(QStringLiteral("the reply data is not an object: ") +
                          jsonToMapText(result.data));
        co_return;
    }
    const QJsonObject data = result.data.toObject();

    const QJsonValue latestVersion = data.value(QStringLiteral("latest_version"));
    const QString latestVersionText = jsonToMapText(latestVersion);
    printDiagnosticLine(QStringLiteral("[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: ") + latestVersionText);
    // The texts are compared for equality, not for order: a program at 1.2.0 goes on to the update
    // when the service names 1.3.0 and also when it names 1.1.0.
    if (latestVersion.isString() && latestVersion.toString() == runningVersion) {
        printDiagnosticLine(QStringLiteral("[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ."));
        co_return;
    }

    printDiagnosticLine(QStringLiteral("[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ..."));
    _setState(QStringLiteral("[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: ") + latestVersionText +
                  QStringLiteral(" ]"),
              _progress);
    // The wait leaves the found version readable for a second before the download status replaces
    // it.
    co_await QCoro::sleepFor(1s);
    if (!self)
        co_return;

    const QJsonValue downloadUrl = data.value(QStringLiteral("download_url"));
    if (!downloadUrl.isString()) {
        printCheckFailure(QStringLiteral("download_url is not text: ") +
                          jsonToMapText(downloadUrl));
        co_return;
    }
    // Nothing after this wait uses the screen, so no test of the pointer follows it.
    co_await _runUpdateSequence(downloadUrl.toString());
}

QCoro::Task<> BootScreen::_runUpdateSequence(QString downloadUrl) {
    QPointer<BootScreen> self(this);
    // The updating flag is passed at the two ends of the sequence: true here, and false when the
    // sequence fails and the boot goes on with the current version.
    _setState(downloadStatus(0), 0.0, true);

    // A report without a total changes nothing. The per cent is cut, never rounded: the last
    // byte missing still shows 99%.
    const DownloadProgress showProgress = [self](qint64 received, qint64 total) {
        // A report may arrive after the screen is gone, hence the test of the captured pointer.
        // The test of the total also prevents a division by zero. The text gets the cut per cent
        // and the bar the exact share: 1999 of 2000 bytes gives 99% and 0.9995.
        if (self && total > 0)
            self->_setState(downloadStatus(received * 100 / total),
                            double(received) / double(total));
    };
    // A named callback: GCC 12 destroys a lambda twice when it becomes a std::function argument
    // inside a co_await expression.
    const std::optional<QString> installer =
        co_await fetchVerifiedInstaller(downloadUrl, showProgress);
    if (!self)
        co_return;

    if (installer) {
        _setState(QStringLiteral("[ ЗАПУСК УСТАНОВЩИКА... ПЕРЕЗАГРУЗКА ]"), _progress);
        co_await QCoro::sleepFor(1s);
        if (!self)
            co_return;
        // The process ends once the system has taken the installer. If it refuses, control falls
        // through to the same failure status as a download that gave no installer.
        if (Platform::instance().openWithSystemHandler(*installer)) {
            Platform::instance().exitProcess(0);
            co_return;
        }
    }

    _setState(QStringLiteral("[ ОШИБКА ЗАГРУЗКИ ПАКЕТА. ЗАПУСК ТЕКУЩЕЙ ВЕРСИИ... ]"), _progress,
              false);
    co_await QCoro::sleepFor(2s);
}
