/*
 * Opens an installer under a handle that limits what others may do to the file, and judges its
 * Authenticode signature through that handle. The check only gathers findings into a TrustVerdict:
 * WinVerifyTrust's result, the chain's error status and the SHA-256 of the signer's certificate.
 * Weighing them against a pinned hash, or putting them into words, is left to the verdict's own
 * methods. A fresh verdict refuses, so a finding that could not be read counts against the file.
 */
#include "platform/windows/installer_trust.h"

#include <QCryptographicHash>
#include <QDir>

// clang-format off: the trust headers need windows.h first.
#include <softpub.h>
#include <wintrust.h>
// clang-format on

HeldFile::HeldFile(const QString &path, Sharing sharing) {
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    // FILE_SHARE_DELETE lets others rename as well as delete. Neither mode shares writing, so the
    // open fails while another handle has the file open for writing.
    const DWORD share =
        sharing == Sharing::readOnly ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_DELETE;
    _handle = CreateFileW(nativePath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the identity cannot be read the file stays open, but isSameFileAs() then answers false
    // for it.
    BY_HANDLE_FILE_INFORMATION information = {};
    if (isOpen() && GetFileInformationByHandle(_handle, &information))
        _identity = Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                             information.nFileIndexLow};
}

// The source is left closed and without identity, so its destructor does not close the handle that
// moved here.
HeldFile::HeldFile(HeldFile &&other) noexcept
    : _handle(std::exchange(other._handle, INVALID_HANDLE_VALUE))
    , _identity(std::exchange(other._identity, std::nullopt)) {}

HeldFile &HeldFile::operator=(HeldFile &&other) noexcept {
    // Without this test a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, INVALID_HANDLE_VALUE);
        _identity = std::exchange(other._identity, std::nullopt);
    }
    return *this;
}

bool HeldFile::isSameFileAs(const HeldFile &other) const {
    // Two empty optionals compare equal, so one identity must be known to be set before the
    // comparison means anything.
    return isOpen() && other.isOpen() && _identity && _identity == other._identity;
}

void HeldFile::close() {
    // The handle is reset as it is closed, so closing again, as the destructor does, has no
    // effect.
    if (isOpen())
        CloseHandle(std::exchange(_handle, INVALID_HANDLE_VALUE));
    _identity.reset();
}

bool TrustVerdict::passes(const QString &pinnedSha256Hex) const {
    // Wine's WinVerifyTrust returns 0 for any well-formed signature, a self-signed stranger's
    // included; the chain status and the pin are what refuse one there.
    return winVerifyTrust == 0 && chainErrorStatus == 0 && !signerSha256.isEmpty() &&
           (pinnedSha256Hex.isEmpty() || isPinnedSigner(pinnedSha256Hex));
}

bool TrustVerdict::isPinnedSigner(const QString &pinnedSha256Hex) const {
    // Raw bytes are compared, so the case of the pin's hex digits does not matter. An empty pin
    // matches no signer here; passes() handles that case itself.
    return !signerSha256.isEmpty() &&
           signerSha256 == QByteArray::fromHex(pinnedSha256Hex.toLatin1());
}

QString TrustVerdict::description(const QString &pinnedSha256Hex) const {
    // Pads to eight digits: 0 gives 0x00000000, and a verdict's initial -1, cast to unsigned,
    // gives 0xffffffff.
    const auto hex = [](unsigned long value) {
        return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
    };
    const QString chain = chainErrorStatus == chainNotRead
                              ? QStringLiteral("not read")
                              : hex(static_cast<unsigned long>(chainErrorStatus));
    QString signer = QStringLiteral("not read");
    if (!signerSha256.isEmpty()) {
        const QString pinState = pinnedSha256Hex.isEmpty() ? QStringLiteral("no pin set")
                                 : isPinnedSigner(pinnedSha256Hex)
                                     ? QStringLiteral("the pinned one")
                                     : QStringLiteral("not the pinned one");
        signer = QString::fromLatin1(signerSha256.toHex()) + QStringLiteral(", ") + pinState;
    }
    return QStringLiteral("WinVerifyTrust %1, chain status %2, signer %3")
        .arg(hex(static_cast<unsigned long>(winVerifyTrust)), chain, signer);
}

TrustVerdict checkInstallerTrust(const QString &path, const HeldFile &file) {
    TrustVerdict verdict;
    if (!file.isOpen())
        return verdict;
    // fileInfo keeps only a pointer into this string, so it has to live until the closing
    // WinVerifyTrust call.
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = nativePath.c_str();
    // The bytes judged are those behind the held handle, not whatever the path names later.
    fileInfo.hFile = file.handle();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // Keeps the provider's state open after the call, so that the chain and the certificate can be
    // read from it below.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    verdict.winVerifyTrust =
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    // Read even when WinVerifyTrust failed, so that description() can still name the signer of a
    // refused file. Certificate 0 of the chain is the signer's own.
    if (CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData)) {
        CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
        if (signer && signer->pChainContext)
            verdict.chainErrorStatus = signer->pChainContext->TrustStatus.dwErrorStatus;
        CRYPT_PROVIDER_CERT *certificate =
            signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (certificate && certificate->pCert)
            verdict.signerSha256 = QCryptographicHash::hash(
                QByteArrayView(certificate->pCert->pbCertEncoded,
                               qsizetype(certificate->pCert->cbCertEncoded)),
                QCryptographicHash::Sha256);
    }
    // Frees the state, and with it what provider, signer and certificate point to, so it comes
    // after the last read and runs whatever the check's result was.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return verdict;
}
