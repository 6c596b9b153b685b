#include "core/boot_flow.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <optional>

#include "protocol/service_protocol.h"
#include "services/diagnostic_output.h"
#include "services/installer_download.h"
#include "services/services.h"

using namespace std::chrono_literals;

namespace {

const QString installerFileName = QStringLiteral("/drovik_setup.exe");
constexpr std::chrono::seconds failureNoticeTime{2};
constexpr std::chrono::seconds packageNoticeTime = failureNoticeTime;

QString downloadStatus(qint64 percent) {
    return QStringLiteral("[ ЗАГРУЗКА ОБНОВЛЕНИЯ... %1% ]").arg(percent);
}

void printCheckFailure(const QString &description) {
    printDiagnosticLine(QStringLiteral("[DEBUG] КРИТИЧЕСКИЙ СБОЙ ПРОВЕРКИ: ") + description);
}

// An installer that passed the signature check, and the digest of the bytes that passed.
struct CheckedInstaller {
    QString path;
    QByteArray sha256;
};

QCoro::Task<bool> refuseInstaller() {
    co_return false;
}

// Downloads the installer into the temporary folder; it takes the installer path only once its
// signature passed. Returns nothing when any step failed. The signature is checked only while
// the flow that asked is still there: the services are sure to outlive it, not its download.
QCoro::Task<std::optional<CheckedInstaller>> fetchVerifiedInstaller(QPointer<const QObject> flow,
                                                                    Services &services,
                                                                    QString downloadUrl,
                                                                    DownloadProgress onProgress) {
    Platform &platform = services.platform;
    const QString temporaryDirectory = platform.temporaryDirectory();
    if (temporaryDirectory.isEmpty())
        co_return std::nullopt;
    const QString installer = temporaryDirectory + installerFileName;
    const DownloadCheck signatureCheck = [flow, &platform](QString file) {
        return flow ? platform.verifyInstallerSignature(std::move(file)) : refuseInstaller();
    };
    const DownloadOutcome download =
        co_await downloadToFile(QUrl(downloadUrl), QUrl(services.api.baseUrl()), installer,
                                onProgress, platform.installerDownloadLimits(), signatureCheck);
    if (!download.completed)
        co_return std::nullopt;
    co_return CheckedInstaller{installer, download.sha256};
}

// Opens the installer only while its bytes are still the ones that passed the check.
bool openCheckedInstaller(Platform &platform, const CheckedInstaller &installer) {
    return fileSha256(installer.path) == installer.sha256 &&
           platform.openWithSystemHandler(installer.path);
}

} // namespace

QCoro::Task<> BootFlow::_checkForUpdates() {
    QPointer<BootFlow> self(this);
    printDiagnosticLine(QStringLiteral("[DEBUG] ЗАПУСК ПРОВЕРКИ ОБНОВЛЕНИЙ..."));
    _setStatus(QStringLiteral("[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]"));

    printDiagnosticLine(QStringLiteral("[DEBUG] ЧИТАЕМ PACKAGE_INFO..."));
    QString runningVersion;
    try {
        runningVersion = _services.platform.applicationVersion();
    } catch (const PlatformError &error) {
        printCheckFailure(QString::fromUtf8(error.what()));
        co_return;
    }
    printDiagnosticLine(QStringLiteral("[DEBUG] ТЕКУЩАЯ ВЕРСИЯ ПРИЛОЖЕНИЯ: ") + runningVersion);

    printDiagnosticLine(QStringLiteral("[DEBUG] ЗАПРОС К СЕРВЕРУ..."));
    const ApiResult result = co_await _services.api.checkUpdate();
    if (!self)
        co_return;
    printDiagnosticLine(QStringLiteral("[DEBUG] ОТВЕТ СЕРВЕРА: ") + result.toMapText());
    if (!result.success)
        co_return;
    if (!result.data.isObject()) {
        printCheckFailure(QStringLiteral("the reply data is not an object: ") +
                          jsonToMapText(result.data, result.keyOrder));
        co_return;
    }
    const QJsonObject data = result.data.toObject();

    const QJsonValue latestVersion = data.value(protocol::field::latestVersion);
    const QString latestVersionText = jsonToMapText(
        latestVersion, result.keyOrder, jsonPointerChild({}, protocol::field::latestVersion));
    printDiagnosticLine(QStringLiteral("[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: ") + latestVersionText);
    if (latestVersion.isString() && latestVersion.toString() == runningVersion) {
        printDiagnosticLine(QStringLiteral("[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ."));
        co_return;
    }

    printDiagnosticLine(QStringLiteral("[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ..."));
    _setStatus(QStringLiteral("[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: ") + latestVersionText +
               QStringLiteral(" ]"));
    co_await _services.clock.pause(1s);
    if (!self)
        co_return;

    const QJsonValue downloadUrl = data.value(protocol::field::downloadUrl);
    if (!downloadUrl.isString()) {
        printCheckFailure(QStringLiteral("download_url is not text: ") +
                          jsonToMapText(downloadUrl, result.keyOrder,
                                        jsonPointerChild({}, protocol::field::downloadUrl)));
        co_return;
    }
    if (_services.platform.installsOwnUpdates())
        co_await _runUpdateSequence(downloadUrl.toString());
    else
        co_await _pointToThePackage(latestVersionText);
}

QCoro::Task<> BootFlow::_pointToThePackage(QString latestVersion) {
    QPointer<BootFlow> self(this);
    // Amber as a download would be, and as long as a failed one shows, so that the boot keeps its
    // rhythm; the package manager brings the new version.
    _setState(QStringLiteral("[ ДОСТУПНА ВЕРСИЯ ") + latestVersion +
                  QStringLiteral(": ОБНОВИТЕ ПАКЕТ ]"),
              _progress, Updating::yes);
    co_await _services.clock.pause(packageNoticeTime);
    if (self)
        _setState(_status, _progress, Updating::no);
}

QCoro::Task<> BootFlow::_runUpdateSequence(QString downloadUrl) {
    QPointer<BootFlow> self(this);
    _setState(downloadStatus(0), 0.0, Updating::yes);

    // A report without a total changes nothing. The per cent is cut, never rounded: the last
    // byte missing still shows 99%.
    const DownloadProgress trackProgress = [self](qint64 received, qint64 total) {
        if (self && total > 0)
            self->_setState(downloadStatus(received * 100 / total),
                            double(received) / double(total));
    };
    // A named callback: GCC 12 destroys a lambda twice when it becomes a std::function argument
    // inside a co_await expression.
    const std::optional<CheckedInstaller> installer =
        co_await fetchVerifiedInstaller(this, _services, downloadUrl, trackProgress);
    if (!self)
        co_return;

    if (installer) {
        _setStatus(QStringLiteral("[ ЗАПУСК УСТАНОВЩИКА... ПЕРЕЗАГРУЗКА ]"));
        co_await _services.clock.pause(1s);
        if (!self)
            co_return;
        if (openCheckedInstaller(_services.platform, *installer)) {
            _services.platform.exitProcess(0);
            co_return;
        }
        QFile::remove(installer->path);
    }
    _services.platform.discardTemporaryDirectory();

    _setState(QStringLiteral("[ ОШИБКА ЗАГРУЗКИ ПАКЕТА. ЗАПУСК ТЕКУЩЕЙ ВЕРСИИ... ]"), _progress,
              Updating::no);
    co_await _services.clock.pause(failureNoticeTime);
}
