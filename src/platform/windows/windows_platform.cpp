#include "platform/windows/windows_platform.h"

#include <QDir>

#include <windows.h>

#include <shellapi.h>

QString WindowsPlatform::temporaryDirectory() const {
    return _downloads.path();
}

void WindowsPlatform::discardTemporaryDirectory() {
    _downloads.discard();
}

QCoro::Task<bool> WindowsPlatform::verifyInstallerSignature(QString) {
    co_return false;
}

bool WindowsPlatform::openWithSystemHandler(const QString &path) {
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
