#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "test_files.h"

#include "services/platform.h"

// A platform for tests: a chosen version and temporary folder, a chosen signature check (none
// passes unless a test gives one, such as the Linux client's own against a throw-away
// authority), and a record of what would have been opened and how the process would have ended.
// Nothing is ever started.
class FakePlatform final : public Platform {
public:
    std::optional<QString> version = QStringLiteral("1.0.0"); // nothing: the query fails
    bool ownUpdates = true;                                   // false: a package manager's platform
    QString temporaryFolder;
    std::function<QCoro::Task<bool>(QString path)> signatureCheck;
    bool handlerStarts = true;
    // In call order: "open <path>" and "exit <code>".
    QStringList calls;
    DownloadLimits downloadLimits;
    // Runs once a signature check is over, given the file that was checked.
    std::function<void(const QString &checkedFile)> afterCheck;
    int temporaryDirectoryDiscards = 0;
    QByteArray openedBytes; // what the opened file held when it was handed over

    QString applicationVersion() const override {
        if (!version)
            throw PlatformError("version unknown");
        return *version;
    }
    bool installsOwnUpdates() const override { return ownUpdates; }
    QString temporaryDirectory() const override { return temporaryFolder; }
    // The folder is the test's own and stays; only the request is counted.
    void discardTemporaryDirectory() override { ++temporaryDirectoryDiscards; }
    DownloadLimits installerDownloadLimits() const override { return downloadLimits; }
    QCoro::Task<bool> verifyInstallerSignature(QString path) override {
        bool verified = false;
        if (signatureCheck)
            verified = co_await signatureCheck(path);
        if (afterCheck)
            afterCheck(path);
        co_return verified;
    }
    bool openWithSystemHandler(const QString &path) override {
        calls << QStringLiteral("open ") + path;
        openedBytes = readFile(path);
        return handlerStarts;
    }
    void exitProcess(int code) override { calls << QStringLiteral("exit %1").arg(code); }
};
