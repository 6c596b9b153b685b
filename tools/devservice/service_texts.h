#pragma once

#include <QString>

// The service's answers, in Russian like the client's own texts. The client shows them upper-case;
// the ones it acts on are in protocol/service_protocol.h.
namespace texts {

inline const QString wrongCode = QStringLiteral("НЕВЕРНЫЙ КОД 2FA");
inline const QString wrongCredentials = QStringLiteral("НЕВЕРНЫЙ ИДЕНТИФИКАТОР ИЛИ КЛЮЧ ДОСТУПА");
inline const QString unknownToken = QStringLiteral("ТОКЕН НЕДЕЙСТВИТЕЛЕН");
inline const QString notTokenOwner = QStringLiteral("ТОКЕН ПРИНАДЛЕЖИТ ДРУГОМУ ОПЕРАТОРУ");
inline const QString loginTaken = QStringLiteral("ИДЕНТИФИКАТОР УЖЕ ЗАНЯТ");
inline const QString alreadyVerified = QStringLiteral("РЕГИСТРАЦИЯ УЖЕ ПОДТВЕРЖДЕНА");
inline const QString enrolmentUnfinished =
    QStringLiteral("РЕГИСТРАЦИЯ НЕ ЗАВЕРШЕНА: ПОДТВЕРДИТЕ ПЕРВЫЙ КОД 2FA");
inline const QString codeUsed = QStringLiteral("КОД 2FA УЖЕ ИСПОЛЬЗОВАН: ДОЖДИТЕСЬ СЛЕДУЮЩЕГО");
inline const QString tooManyAttempts =
    QStringLiteral("СЛИШКОМ МНОГО ПОПЫТОК. ПОВТОРИТЕ ЧЕРЕЗ %1 С");

inline const QString notAnObject = QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: ОЖИДАЛСЯ JSON-ОБЪЕКТ");
inline const QString missingField = QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: НЕТ ПОЛЯ «%1»");
inline const QString notText = QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: ПОЛЕ «%1» ДОЛЖНО БЫТЬ СТРОКОЙ");
inline const QString bodyTooLarge = QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: СЛИШКОМ БОЛЬШОЕ ТЕЛО");
inline const QString headTooLarge =
    QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: СЛИШКОМ БОЛЬШИЕ ЗАГОЛОВКИ");
inline const QString lengthRequired = QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: НЕ УКАЗАНА ДЛИНА ТЕЛА");
inline const QString requestTimeout =
    QStringLiteral("НЕКОРРЕКТНЫЙ ЗАПРОС: НЕ ПОЛУЧЕН ЦЕЛИКОМ ВОВРЕМЯ");
inline const QString serviceBusy = QStringLiteral("СЕРВИС ПЕРЕГРУЖЕН. ПОВТОРИТЕ ЧЕРЕЗ %1 С");
inline const QString unknownEndpoint = QStringLiteral("НЕИЗВЕСТНЫЙ АДРЕС API");
inline const QString methodNotAllowed = QStringLiteral("МЕТОД НЕ ПОДДЕРЖИВАЕТСЯ");
inline const QString noInstaller = QStringLiteral("УСТАНОВЩИК НЕ ПРЕДОСТАВЛЕН");
inline const QString internalFailure = QStringLiteral("ВНУТРЕННИЙ СБОЙ СЕРВИСА");

// registrationError returns the texts from here to badTelegram. An empty result means an
// acceptable form there, so none of these may become empty.
inline const QString badLogin =
    QStringLiteral("ИДЕНТИФИКАТОР: ОТ 3 ДО 32 СИМВОЛОВ — ЛАТИНИЦА, ЦИФРЫ, «_», «.», «-»");
// The numbers repeat minPasswordLength and maxPasswordLength and do not follow them by themselves.
inline const QString badPassword = QStringLiteral("КЛЮЧ ДОСТУПА: ОТ 8 ДО 256 СИМВОЛОВ");
inline const QString badFirstName = QStringLiteral("ИМЯ: ОТ 1 ДО 64 СИМВОЛОВ");
inline const QString badLastName = QStringLiteral("ФАМИЛИЯ: НЕ БОЛЕЕ 64 СИМВОЛОВ");
inline const QString badBirthDate = QStringLiteral("ДАТА РОЖДЕНИЯ: ФОРМАТ ДД.ММ.ГГГГ");
// Repeats minimumAge; also the answer for a birth date in the future.
inline const QString tooYoung = QStringLiteral("ОТКАЗ: ВОЗРАСТ < 16");
// The handle may be empty after "@", as the pattern in registrationError allows.
inline const QString badTelegram =
    QStringLiteral("TELEGRAM: «@» И ДО 32 СИМВОЛОВ — ЛАТИНИЦА, ЦИФРЫ, «_»");

} // namespace texts
