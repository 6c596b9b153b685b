#include <QCoroTask>
#include <QTest>

#include "core/logout.h"
#include "services/diagnostic_output.h"
#include "test_services.h"

Q_DECLARE_METATYPE(LogoutResult)

class TestLogout : public QObject {
    Q_OBJECT

    QStringList printed;

private slots:
    void init() {
        printed.clear();
        setDiagnosticSink([this](const QString &line) { printed << line; });
    }
    void cleanup() { setDiagnosticSink({}); }

    // The console leaves only when the token is really gone: a store that refuses keeps both.
    void logout_data() {
        QTest::addColumn<bool>("storeRefuses");
        QTest::addColumn<LogoutResult>("result");
        QTest::newRow("store deletes") << false << LogoutResult::tokenDeleted;
        QTest::newRow("store refuses") << true << LogoutResult::tokenKept;
    }
    void logout() {
        QFETCH(bool, storeRefuses);
        QFETCH(LogoutResult, result);
        TestServices services;
        MemoryStore *store = services.store;
        store->values.insert(SecureStorage::tokenKey, QStringLiteral("token-1"));
        store->failRemovals = storeRefuses;
        QCOMPARE(QCoro::waitFor(::logout(services.storage, QStringLiteral("token-1"))), result);
        QCOMPARE(store->values.contains(SecureStorage::tokenKey), storeRefuses);
        // One diagnostic line says why the store failed.
        QCOMPARE(printed, storeRefuses ? QStringList{"[DEBUG_DROVIK] ХРАНИЛИЩЕ КЛЮЧЕЙ: remove: "
                                                     "removal refused"}
                                       : QStringList());
        // Whatever the store did, the next start never logs in with this token; while the store
        // still refuses the removal, it stays where it is.
        QCOMPARE(QCoro::waitFor(services.storage.getToken()), std::nullopt);
        QCOMPARE(store->values.contains(SecureStorage::tokenKey), storeRefuses);
        // A new log-in's token is not refused.
        store->failRemovals = false;
        QCoro::waitFor(services.storage.saveToken(QStringLiteral("token-2")));
        QCOMPARE(QCoro::waitFor(services.storage.getToken()),
                 std::optional<QString>(QStringLiteral("token-2")));
    }

    // A write that fails may still have written: the flow believes nothing is stored, so the
    // next start must not log in with that token either.
    void failedWriteIsNeverUsed() {
        TestServices services;
        MemoryStore *store = services.store;
        store->failWrites = true;
        // (QCoro::waitFor never returns from a task that throws, so the error is caught inside.)
        const bool refused = QCoro::waitFor([](SecureStorage &storage) -> QCoro::Task<bool> {
            try {
                co_await storage.saveToken(QStringLiteral("t"));
            } catch (const SecureStorageError &) {
                co_return true;
            }
            co_return false;
        }(services.storage));
        QVERIFY(refused);
        QCOMPARE(printed, QStringList{"[DEBUG_DROVIK] ХРАНИЛИЩЕ КЛЮЧЕЙ: write: write refused"});
        store->failWrites = false;
        store->values.insert(SecureStorage::tokenKey, QStringLiteral("t")); // it was, after all
        QCOMPARE(QCoro::waitFor(services.storage.getToken()), std::nullopt);
        // Stored once more, and this time it worked: the token counts again.
        QCoro::waitFor(services.storage.saveToken(QStringLiteral("t")));
        QCOMPARE(QCoro::waitFor(services.storage.getToken()), std::optional<QString>("t"));
    }
};

QTEST_GUILESS_MAIN(TestLogout)
#include "tst_logout.moc"
