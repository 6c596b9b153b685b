#include "platform/windows/windows_platform.h"

#include <QCoroThread>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <memory>

#include <windows.h>

#include <shellapi.h>

#include "services/diagnostic_output.h"

WindowsPlatform::WindowsPlatform(QString signerSha256)
    : _signerSha256(std::move(signerSha256)) {}

QString WindowsPlatform::temporaryDirectory() const {
    return _downloads.path();
}

void WindowsPlatform::discardTemporaryDirectory() {
    _checked.close();
    _downloads.discard();
}

// The file stays open from the check on: nobody may write to it, and once it has its name,
// nobody may rename or delete it until the shell has started it. It may still be renamed by the
// download, which checks it under a private name first.
QCoro::Task<bool> WindowsPlatform::verifyInstallerSignature(QString path) {
    _checked.close();
    auto file = std::make_shared<HeldFile>(path, HeldFile::Sharing::readAndDelete);
    auto verdict = std::make_shared<TrustVerdict>();
    // Revocation may wait on the network: the event loop goes on meanwhile.
    std::unique_ptr<QThread> worker(
        QThread::create([path, file, verdict] { *verdict = checkInstallerTrust(path, *file); }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    printDiagnosticLine(QStringLiteral("[DEBUG] ПОДПИСЬ УСТАНОВЩИКА: ") +
                        verdict->description(_signerSha256));
    if (!verdict->passes(_signerSha256))
        co_return false;
    _checked = std::move(*file);
    co_return true;
}

bool WindowsPlatform::openWithSystemHandler(const QString &path) {
    // A checked installer starts only while the path still names the very file that passed, held
    // with read sharing alone from here until the shell has started it.
    HeldFile held;
    if (_checked.isOpen()) {
        held = HeldFile(path, HeldFile::Sharing::readOnly);
        const bool same = held.isSameFileAs(_checked);
        _checked.close();
        if (!same)
            return false;
    }
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW request = {};
    request.cbSize = sizeof(request);
    // Returns once the program has started, and shows no dialog of the shell's own.
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"open";
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&request);
    // The program reads the file after this process has ended.
    if (started)
        _downloads.keepFor(path);
    return started;
}
