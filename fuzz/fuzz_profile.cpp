// Any JSON through the profile-to-console mapping and the console's reading of the level.

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz_check.h"
#include "services/operator_profile.h"

namespace {

bool isAbsent(const QJsonValue &value) {
    return value.isNull() || value.isUndefined();
}

void checkMapping(const QJsonObject &record, NameForm form) {
    const std::optional<ConsoleProfile> profile = consoleProfileFrom(record, form);
    const QJsonValue username = record.value(QStringLiteral("username"));
    if (!username.isString()) {
        FUZZ_CHECK(!profile);
        return;
    }
    if (!profile) {
        // Only names that are not text keep a record with a text username out, and only as
        // received.
        FUZZ_CHECK(form == NameForm::asReceived);
        return;
    }
    FUZZ_CHECK(profile->username == username.toString());
    FUZZ_CHECK(profile->legalAccepted ==
               (record.value(QStringLiteral("legal_accepted")) == QJsonValue(true)));
    FUZZ_CHECK(profile->avatar.has_value() != isAbsent(record.value(QStringLiteral("avatar"))));

    const QJsonValue level = record.value(QStringLiteral("level"));
    if (isAbsent(level))
        FUZZ_CHECK(profile->level == QStringLiteral("0"));
    // A whole number as sent reads back as itself; everything else reads as some number.
    const int userLevel = userLevelFrom(profile->level);
    const QVariant number = level.toVariant();
    if (level.isDouble() && number.typeId() == QMetaType::LongLong &&
        number.toLongLong() >= std::numeric_limits<int>::min() &&
        number.toLongLong() <= std::numeric_limits<int>::max())
        FUZZ_CHECK(userLevel == number.toLongLong());
    if (level.isString() && level.toString().trimmed().isEmpty())
        FUZZ_CHECK(userLevel == 0);

    if (isAbsent(record.value(QStringLiteral("first_name"))))
        FUZZ_CHECK(profile->firstName == QStringLiteral("UNKNOWN"));
    if (isAbsent(record.value(QStringLiteral("last_name"))))
        FUZZ_CHECK(profile->lastName == QStringLiteral("AGENT"));
    if (form == NameForm::upperCased)
        FUZZ_CHECK(profile->firstName == profile->firstName.toUpper() &&
                   profile->lastName == profile->lastName.toUpper());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Any text at all is a possible level once the service sends it as a string.
    const int fromRawText = userLevelFrom(QString::fromUtf8(input));
    if (!QString::fromUtf8(input).contains(QRegularExpression(QStringLiteral("\\d"))))
        FUZZ_CHECK(fromRawText == 0);

    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (!document.isObject())
        return 0;
    checkMapping(document.object(), NameForm::asReceived);
    checkMapping(document.object(), NameForm::upperCased);
    return 0;
}
