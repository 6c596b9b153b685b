#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <windows.h>

#include <wincred.h>

#include "platform/instance_lock.h"
#include "platform/private_folder.h"
#include "platform/single_instance.h"
#include "platform/windows/owner_only_access.h"
#include "platform/windows/windows_platform.h"
#include "services/keychain_backend.h"

using namespace std::chrono_literals;

namespace {

struct LocalFreer {
    void operator()(void *memory) const { LocalFree(memory); }
};

// What an access list says: protected from its parent's, its entries, and whether the first one
// allows the user everything and hands that on to what the folder holds.
struct ListSays {
    bool isProtected = false;
    DWORD entries = 0;
    bool firstAllowsOnlyTheUser = false;
};

ListSays read(const SECURITY_DESCRIPTOR &descriptor, PSID user) {
    ListSays says;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(const_cast<SECURITY_DESCRIPTOR *>(&descriptor), &control,
                                 &revision);
    says.isProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(const_cast<SECURITY_DESCRIPTOR *>(&descriptor), &present, &list,
                              &defaulted);
    if (!present || !list)
        return says;
    says.entries = list->AceCount;
    void *entry = nullptr;
    if (!GetAce(list, 0, &entry))
        return says;
    const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(entry);
    const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    says.firstAllowsOnlyTheUser = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                                  (allowed->Header.AceFlags & inherited) == inherited &&
                                  (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS &&
                                  EqualSid(const_cast<DWORD *>(&allowed->SidStart), user);
    return says;
}

// The user of this process's token.
bool isThisUser(PSID sid) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    BYTE user[256];
    DWORD size = sizeof(user);
    const bool known = GetTokenInformation(token, TokenUser, user, size, &size);
    CloseHandle(token);
    return known && sid && EqualSid(sid, reinterpret_cast<TOKEN_USER *>(user)->User.Sid);
}

bool credentialExists(const QString &target) {
    PCREDENTIALW credential = nullptr;
    const std::wstring name = target.toStdWString();
    if (!CredReadW(name.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return false;
    CredFree(credential);
    return true;
}

} // namespace

class TestWindowsPlatform : public QObject {
    Q_OBJECT

private slots:
    // Wine keeps no access list of a file of its own (it answers with one made from the Unix
    // mode), so the list is read where the folder is made from it.
    void downloadFolderIsMadeForTheUserAlone() {
        OwnerOnlyAccess access;
        QVERIFY(access.attributes());
        QVERIFY(isThisUser(access.user()));
        const ListSays says = read(access.descriptor(), access.user());
        QVERIFY2(says.isProtected, "the folder would inherit its parent's access");
        QCOMPARE(says.entries, DWORD(1));
        QVERIFY2(says.firstAllowsOnlyTheUser, "the one entry is not the user's full access");
    }

    void downloadFolderIsFreshAndGoesAway() {
        QString path;
        {
            WindowsPlatform platform;
            path = platform.temporaryDirectory();
            QVERIFY(!path.isEmpty());
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY2(path.startsWith(QDir::tempPath() + QStringLiteral("/drovik-")),
                     qPrintable(path));
            QCOMPARE(platform.temporaryDirectory(), path);
            platform.discardTemporaryDirectory();
            QVERIFY(!QFileInfo::exists(path));
            const QString fresh = platform.temporaryDirectory();
            QVERIFY(!fresh.isEmpty());
            QVERIFY(fresh != path);
            path = fresh;
            QFile file(path + QStringLiteral("/setup.exe"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY2(!QFileInfo::exists(path), "the folder outlived the platform");
    }

    // A client ended without its clean-up (killed, or the session ended under it) leaves its
    // download folder behind; the next start removes that one and nothing else of the prefix.
    void aLaterStartRemovesStaleDownloadFolders() {
        QTemporaryDir parent;
        const QString stale = makeOwnerOnlyFolder(parent.path(), QStringLiteral("drovik-"));
        QVERIFY(!stale.isEmpty());
        QVERIFY(QFile(stale + QStringLiteral("/drovik_setup.exe.part")).open(QIODevice::WriteOnly));
        const QString otherTool = parent.filePath(QStringLiteral("drovik-cache.Ab12Cd"));
        QVERIFY(QDir().mkdir(otherTool));
        const QString file = parent.filePath(QStringLiteral("drovik-Ab12Cd"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));

        QCOMPARE(PrivateFolder::removeStale(parent.path()), 1);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo(otherTool).isDir());
        QVERIFY(QFileInfo(file).isFile());
    }

    void aFileWithoutASignatureIsRefused() {
        WindowsPlatform platform;
        const QString installer = platform.temporaryDirectory() + QStringLiteral("/setup.exe");
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral("MZ"));
        file.close();
        QCOMPARE(QCoro::waitFor(platform.verifyInstallerSignature(installer)), false);
    }

    // A command script stands in for an installer: the shell runs it, and its folder stays for it.
    void theShellOpensTheFileAndItsFolderStays() {
        QTemporaryDir outside;
        const QString marker = outside.filePath(QStringLiteral("opened.txt"));
        QString folder;
        {
            WindowsPlatform platform;
            folder = platform.temporaryDirectory();
            const QString script = folder + QStringLiteral("/open.cmd");
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("@echo opened> \"" + QDir::toNativeSeparators(marker).toLocal8Bit() +
                       "\"\r\n");
            file.close();
            QVERIFY(platform.openWithSystemHandler(script));
            QVERIFY(!platform.openWithSystemHandler(folder + QStringLiteral("/missing.exe")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
        QVERIFY2(QFileInfo(folder).isDir(), "the opened file's folder was removed");
        QDir(folder).removeRecursively();
    }

    void oneHolderOfTheLockAtATime() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("drovik.lock"));
        auto first = std::make_unique<InstanceLock>(path);
        QVERIFY(first->held());
        QVERIFY(!InstanceLock(path).held());
        first.reset();
        QVERIFY(InstanceLock(path).held());
        QVERIFY(InstanceLock::userFolder().value_or(QString()).startsWith(
            QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"))));
    }

    void aLaterStartRaisesTheFirst() {
        QTemporaryDir folder;
        SingleInstance first(QStringLiteral("drovik"), folder.path());
        QVERIFY(first.isFirst());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        SingleInstance later(QStringLiteral("drovik"), folder.path());
        QVERIFY(!later.isFirst());
        QVERIFY(later.activateFirst());
        QTRY_COMPARE(raised.count(), 1);
    }

    void theTokenLivesInTheCredentialManagerUnderTheClientsKey() {
        KeychainBackend store(KeychainBackend::defaultJobDeadline, QStringLiteral("Drovik OS/"));
        const QString key = QStringLiteral("tst_windows_platform");
        QCoro::waitFor(store.write(key, QStringLiteral("секрет-token")));
        QVERIFY(credentialExists(QStringLiteral("Drovik OS/") + key));
        QVERIFY(!credentialExists(key));
        QCOMPARE(QCoro::waitFor(store.read(key)),
                 std::optional<QString>(QStringLiteral("секрет-token")));
        QCoro::waitFor(store.remove(key));
        QVERIFY(!credentialExists(QStringLiteral("Drovik OS/") + key));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestWindowsPlatform)
#include "tst_windows_platform.moc"
