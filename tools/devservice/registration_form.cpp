#include "registration_form.h"

#include <QRegularExpression>
#include <algorithm>

#include "service_texts.h"

namespace {

// The refusal texts spell out the limits for age, names and password, so change both together.
constexpr int minimumAge = 16;
constexpr int earliestBirthYear = 1900;
constexpr qsizetype maxNameLength = 64;
constexpr qsizetype minPasswordLength = 8;
constexpr qsizetype maxPasswordLength = 256;

bool printable(const QString &text) {
    const QList<uint> codePoints = text.toUcs4();
    // True for an empty text, which is why a last name may be left out while the first name needs
    // its own check.
    return std::all_of(codePoints.begin(), codePoints.end(),
                       [](uint c) { return QChar::isPrint(char32_t(c)); });
}

// Length in characters as a person counts them, so that emoji count once.
qsizetype characters(const QString &text) {
    return text.toUcs4().size();
}

// Counts completed years: born 10.03.2008, on 09.03.2024 the difference of 16 drops to 15. Someone
// born on 29 February turns a year older on 1 March in common years.
int ageOn(const QDate &birth, const QDate &today) {
    int age = today.year() - birth.year();
    if (today.month() < birth.month() ||
        (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

} // namespace

QString normalisedLogin(const QString &login) {
    return login.trimmed().toLower();
}

bool wellFormedLogin(const QString &login) {
    // Anchored: "$" alone would also accept a trailing line break.
    static const QRegularExpression loginPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_.-]{3,32}")));
    // The length first, so that a huge text costs no match.
    return login.size() <= 32 && loginPattern.match(login).hasMatch();
}

QString registrationError(const RegistrationForm &form, const QDate &today) {
    static const QRegularExpression telegramPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(@[A-Za-z0-9_]{0,32})?")));

    if (!wellFormedLogin(form.login))
        return texts::badLogin;
    const qsizetype passwordLength = characters(form.password);
    if (passwordLength < minPasswordLength || passwordLength > maxPasswordLength)
        return texts::badPassword;
    if (form.firstName.isEmpty() || characters(form.firstName) > maxNameLength ||
        !printable(form.firstName))
        return texts::badFirstName;
    if (characters(form.lastName) > maxNameLength || !printable(form.lastName))
        return texts::badLastName;
    const QDate birth = QDate::fromString(form.birthDate, QStringLiteral("dd.MM.yyyy"));
    if (form.birthDate.size() != 10 || !birth.isValid() || birth.year() < earliestBirthYear)
        return texts::badBirthDate;
    if (birth > today || ageOn(birth, today) < minimumAge)
        return texts::tooYoung;
    if (!telegramPattern.match(form.telegram).hasMatch())
        return texts::badTelegram;
    return {};
}
