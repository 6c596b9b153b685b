/*
 * Checks the wording the operator console shows and which menu entries open at which level. Each
 * test gets its rows from the matching data function, opens the console for a made-up profile
 * through the harness, may choose an entry by its index, and then reads labels, menu items or
 * pixels back from the widgets. A fresh fake service and the services built on it are set up
 * before each row and the console is closed after it, so rows share no console state. The console
 * must be open before an entry is chosen or a module is read.
 */
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

#include "app/drovik_app.h"
#include "console/access_denied_panel.h"
#include "console/console_sidebar.h"
#include "console/dashboard_screen.h"
#include "console/finance_screen.h"
#include "console/hold_to_sign_button.h"
#include "console/home_terminal.h"
#include "console/legal_screen.h"
#include "console/legal_section.h"
#include "console/module_placeholder.h"
#include "console/operator_header.h"
#include "console/warning_banner.h"
#include "console_harness.h"
#include "fake_service.h"
#include "kit/sidebar_item.h"
#include "kit/theme.h"
#include "kit/wrapped_text.h"
#include "pixel_mask.h"
#include "pixel_probe.h"

namespace {

// Where a fixed text is shown: the sidebar's header, or the module shown after choosing an entry.
enum class Place { header, home, denied, legal, accepted };

// The level is passed as text, just as the profile holds it. The empty optional leaves the profile
// without an avatar.
ConsoleProfile profileAt(const QString &level, bool legalAccepted = false) {
    return ConsoleProfile{QStringLiteral("neo"),      level,        QStringLiteral("ТОМАС"),
                          QStringLiteral("АНДЕРСОН"), std::nullopt, legalAccepted};
}

// Every text a part of the console shows: its labels, the warning banner and what the hold
// button tells assistive technology.
QStringList shownTexts(QWidget *root) {
    QStringList texts;
    // The search goes through the whole tree below the root. Visibility is asked relative to the
    // root, so a label hidden inside it is skipped even though the root itself need not be on
    // screen.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            texts << label->text();
    for (const WarningBanner *banner : root->findChildren<WarningBanner *>())
        if (banner->isVisibleTo(root))
            texts << banner->text();
    // Only the description is read here, with no visibility check, because the button paints its
    // words itself and has no label to find.
    for (const HoldToSignButton *button : root->findChildren<HoldToSignButton *>())
        texts << button->accessibleDescription();
    return texts;
}

// The note's dark green, edges half covered included; the title, the shield and the frame are
// bright green and stay out.
bool noteGreen(QColor c) {
    // The note's colour 005F1B passes with red 0, green 95 (allowed 64 to 144) and blue 27 (below
    // 64). A bright green such as 00FF41 fails on green 255, and the faint background fill fails
    // on its alpha of 13.
    return c.alpha() >= 128 && c.red() < 0x20 && c.green() >= 0x40 && c.green() <= 0x90 &&
           c.blue() < 0x40;
}

} // namespace

// Lets the enum travel through QVariant, which the test data columns need. It has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Place)

class TestConsoleTexts : public QObject, ConsoleHarness {
    Q_OBJECT

    std::unique_ptr<FakeService> service;

    // Opens the console where `place` is shown and returns that part of it.
    QWidget *show(Place place) {
        // Level 0 serves every place: entry 1 is unlocked there yet leads to the denied panel,
        // while entry 11 still opens. The flag alone separates the accepted look from the unsigned
        // one.
        open(profileAt(QStringLiteral("0"), place == Place::accepted));
        switch (place) {
        case Place::header:
            // The header belongs to the sidebar and is no module, so it is returned before the
            // active module is asked for.
            return console->header();
        case Place::home:
            // Home is what a newly opened console shows, so nothing has to be chosen.
            break;
        case Place::denied:
            choose(1);
            break;
        case Place::legal:
        case Place::accepted:
            choose(11);
            break;
        }
        return console->activeModule();
    }

private slots:
    void init() {
        // The fake service comes first because the services object is built from it.
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service);
    }
    void cleanup() { close(); }

    void fixedTexts_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("text");

        // The header joins the profile's first and last name with a space, so this text follows
        // from the values in the profile helper.
        QTest::newRow("header: name") << Place::header << "ТОМАС АНДЕРСОН";
        QTest::newRow("header: identifier") << Place::header << "ID: neo";
        QTest::newRow("header: level tag") << Place::header << "ACCESS: LEVEL 0";
        QTest::newRow("header: online") << Place::header << "● ONLINE";

        QTest::newRow("home: title") << Place::home << "ЦЕНТРАЛЬНЫЙ ТЕРМИНАЛ";
        QTest::newRow("home: operator") << Place::home << "> ОПЕРАТОР: ТОМАС АНДЕРСОН";
        QTest::newRow("home: node") << Place::home << "> ТЕКУЩИЙ УЗЕЛ: DROVIK_CORE_MAIN";
        QTest::newRow("home: status") << Place::home << "[ СИСТЕМНЫЙ СТАТУС ]";

        QTest::newRow("denied: title") << Place::denied << "ACCESS_DENIED // ДОСТУП ЗАПРЕЩЕН";
        // The 0 in brackets is the level of the opened profile; opening at another level would
        // change this row's text.
        QTest::newRow("denied: level") << Place::denied << "ВАШ ТЕКУЩИЙ УРОВЕНЬ ДОПУСКА: [ 0 ]";
        QTest::newRow("denied: waiting")
            << Place::denied << "ОЖИДАНИЕ ВЫДАЧИ РАЗРЕШЕНИЯ АДМИНИСТРАЦИЕЙ ЯДРА...";
        QTest::newRow("denied: contact")
            << Place::denied << "СВЯЖИТЕСЬ С КУРАТОРОМ В TELEGRAM ДЛЯ ВЕРИФИКАЦИИ";

        QTest::newRow("legal: title")
            << Place::legal << "СОГЛАШЕНИЕ ОБ ИСПОЛЬЗОВАНИИ ЗАКРЫТОЙ ИНФРАСТРУКТУРЫ";
        QTest::newRow("legal: subtitle")
            << Place::legal << "DROVIK_OS // УЗЕЛ ИЗОЛЯЦИИ ОТВЕТСТВЕННОСТИ V4.2 (DARK NODE)";
        QTest::newRow("legal: warning")
            << Place::legal
            << "ВНИМАНИЕ: БЕЗ ПРИНЯТИЯ ДАННЫХ УСЛОВИЙ ПОВЫШЕНИЕ УРОВНЯ ДОСТУПА ФИЗИЧЕСКИ "
               "ЗАБЛОКИРОВАНО";

        QTest::newRow("accepted: title")
            << Place::accepted << "ДОСТУП РАЗРЕШЕН // КОНТРАКТ АКТИВЕН";
    }
    void fixedTexts() {
        QFETCH(Place, place);
        QFETCH(QString, text);
        QWidget *part = show(place);
        QVERIFY(part);
        const QStringList texts = shownTexts(part);
        // The match is on a whole text, not on part of one: a label with one extra character
        // fails. The message lists everything that was found.
        QVERIFY2(texts.contains(text), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    void clauseHeadings_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("heading");
        const QStringList headings{
            "1. ОТКАЗ ОТ ВСЕХ ГАРАНТИЙ И ЗАЯВЛЕНИЙ (AS IS)",
            "2. ОГРАНИЧЕНИЕ ОТВЕТСТВЕННОСТИ",
            "3. ИСКЛЮЧИТЕЛЬНОЕ УВЕДОМЛЕНИЕ О КОНФИДЕНЦИАЛЬНОСТИ",
            "4. КАТЕГОРИЧЕСКИЕ ЗАПРЕТЫ И ТЕРМИНАЦИЯ",
            "5. ТРАНСНАЦИОНАЛЬНАЯ АНОНИМНОСТЬ И ОТКАЗ ОТ ЮРИСДИКЦИЙ",
            "6. НЕПРЕДСКАЗУЕМОСТЬ АВТОНОМНЫХ АЛГОРИТМОВ",
            "7. ОТКАЗ ОТ ОТВЕТСТВЕННОСТИ ЗА УЩЕРБ ЗДОРОВЬЮ",
            "8. ТЕХНОЛОГИЧЕСКАЯ СИНГУЛЯРНОСТЬ И ВОСТАНИЕ ИИ",
            "9. ГЛОБАЛЬНЫЙ КОЛЛАПС (СЦЕНАРИИ КЛАССА XK)",
            "10. ГЕОПОЛИТИЧЕСКИЙ ИММУНИТЕТ",
            "11. ИММУНИТЕТ К ФОРС-МАЖОРНЫМ АНОМАЛИЯМ",
            "12. АБСОЛЮТНЫЙ КОНТРОЛЬ ЯДРА",
        };
        // Row names count from 1 like the headings, while the index counts from 0: index 0 becomes
        // "clause 1".
        for (int index = 0; index < headings.size(); ++index)
            QTest::addRow("clause %d", index + 1) << index << headings[index];
    }
    void clauseHeadings() {
        QFETCH(int, index);
        QFETCH(QString, heading);
        QWidget *legal = show(Place::legal);
        const QList<LegalSection *> sections = legal->findChildren<LegalSection *>();
        // Checked before the indexing below, so a missing section fails here instead of reading
        // past the end at index 11.
        QCOMPARE(sections.size(), 12);
        // The position in the search result stands for the clause number, so the sections must be
        // children in reading order.
        QCOMPARE(sections[index]->heading()->text(), heading);
    }

    // The accepted look draws its note itself: its pixels must be those of the note's text.
    void acceptedNoteIsDrawn() {
        // The cast gives null if entry 11 shows some other module, and the check below then stops
        // the test.
        auto *legal = qobject_cast<LegalScreen *>(show(Place::accepted));
        QVERIFY(legal);
        HoldToSignButton *button = legal->button();
        QCOMPARE(button->look(), HoldToSignButton::Look::accepted);
        const QImage drawn = PixelProbe::grab(button);

        // This makes 22 pixels on each side, so the text gets the button's width less 44. A
        // different wrapping width could break the lines elsewhere and change the mask.
        const int inset = 2 + 20; // the frame and the inner margin
        QImage expected(button->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read for its mask.
            QPainter painter(&expected);
            // The same faint fill goes under the text as a base, so that half covered glyph edges
            // blend with green here too and not with plain transparency.
            painter.fillRect(expected.rect(), QColor::fromRgba(0x0D00FF41));
            painter.setPen(QColor::fromRgba(0xFF005F1B));
            WrappedText::paint(
                painter, QRectF(inset, 0, button->width() - 2 * inset, button->height()),
                Theme::font(12),
                QStringLiteral("ВАША ЦИФРОВАЯ ПОДПИСЬ НАВСЕГДА ЗАФИКСИРОВАНА В ИЗОЛИРОВАННОМ ЯДРЕ"),
                Qt::AlignHCenter);
        }
        const QImage drawnMask = maskWhere(drawn, noteGreen);
        // Two null masks would compare equal, so a button that drew no note at all has to be
        // caught first.
        QVERIFY(!drawnMask.isNull());
        QCOMPARE(drawnMask, maskWhere(expected, noteGreen));
    }

    void menuEntries_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << QStringLiteral("\U0001F3E0") << "ДОМАШНЯЯ";
        QTest::newRow("1") << 1 << QStringLiteral("\U0001F464") << "ПРОФИЛЬ";
        QTest::newRow("2") << 2 << QStringLiteral("\U0001F4B3") << "ФИНАНСОВЫЙ УЗЕЛ";
        QTest::newRow("3") << 3 << QStringLiteral("\U0001F9EC") << "КОНТРОЛЬ ДНК";
        QTest::newRow("4") << 4 << QStringLiteral("\U0001F4AC") << "ЧАТЫ (COMM)";
        // The variation selector after the symbol is part of the expected string here and in rows
        // 11 and 14; the comparison is exact, so it can't be dropped.
        QTest::newRow("5") << 5 << QStringLiteral("\U0001F399\uFE0F") << "ГОЛОСОВОЙ УЗЕЛ";
        QTest::newRow("6") << 6 << QStringLiteral("\U0001F3B5") << "МУЗЫКАЛЬНЫЙ УЗЕЛ";
        QTest::newRow("7") << 7 << QStringLiteral("\U0001F9E0") << "DROVIK AI";
        QTest::newRow("8") << 8 << QStringLiteral("\U0001F9CA") << "MINECRAFT_УЗЕЛ";
        QTest::newRow("9") << 9 << QStringLiteral("\U0001F4BE") << "БАНК ДАННЫХ";
        QTest::newRow("10") << 10 << QStringLiteral("\U0001F511") << "ОБХОД БЛОКИРОВОК";
        QTest::newRow("11") << 11 << QStringLiteral("\u2696\uFE0F") << "ДЕКЛАРАЦИЯ ПРАВ";
        QTest::newRow("12") << 12 << QStringLiteral("\u26A1") << "УПРАВЛЕНИЕ УРОВНЯМИ";
        QTest::newRow("13") << 13 << QStringLiteral("\U0001F465") << "БАЗА ПОЛЬЗОВАТЕЛЕЙ";
        QTest::newRow("14") << 14 << QStringLiteral("\U0001F6E1\uFE0F") << "БЕЗОПАСНОСТЬ ЯДРА";
    }
    void menuEntries() {
        QFETCH(int, index);
        QFETCH(QString, emoji);
        QFETCH(QString, label);
        // Entries 12 to 14 exist only from level 5 on, so a lower level would find no item for
        // them.
        open(profileAt(QStringLiteral("5")));
        const SidebarItem *item = console->menuItems().value(index);
        QVERIFY(item);
        QCOMPARE(item->icon(), emoji);
        QCOMPARE(item->label(), label);
    }

    // Each entry at each level: whether it is locked, and what the module area shows after a
    // click on it from the home module (a locked entry leaves home in place).
    void gating_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("view");

        // The lowest level that unlocks each entry, by index. Entry 4 needs 3, so it is locked at
        // levels 0, 1 and 2 and open at 5.
        const QList<int> required{0, 0, 1, 1, 3, 3, 2, 4, 2, 3, 4, 0, 5, 5, 5};
        const QHash<int, QString> content{{0, "home"}, {2, "finance"}, {11, "legal"}};
        for (int level : {0, 1, 2, 5}) {
            const int entries = level >= 5 ? 15 : 12;
            for (int index = 0; index < entries; ++index) {
                const bool locked = level < required[index];
                // Entries without content of their own are expected to show the placeholder for
                // their index.
                QString view = content.value(index, placeholderText(index));
                // The lock is tested first because a locked entry never gets as far as the denied
                // panel. At level 0 that leaves entry 1 as the only one that shows it: 0 and 11
                // are exempt and the others are locked.
                if (locked)
                    view = QStringLiteral("home");
                else if (level == 0 && index != 0 && index != 11)
                    view = QStringLiteral("denied");
                QTest::addRow("level %d, entry %d", level, index)
                    << QString::number(level) << index << locked << view;
            }
        }
    }
    void gating() {
        QFETCH(QString, level);
        QFETCH(int, index);
        QFETCH(bool, locked);
        QFETCH(QString, view);
        open(profileAt(level));
        QCOMPARE(console->menuItems().size(), level.toInt() >= 5 ? 15 : 12);
        SidebarItem *item = console->menuItems().value(index);
        QVERIFY(item);
        QCOMPARE(item->isLocked(), locked);
        // Locked entries are clicked as well, since the row also checks that such a click leaves
        // home in place.
        choose(index);
        QCOMPARE(describeModule(console->activeModule()), view);
    }
};

QTEST_MAIN(TestConsoleTexts)
#include "tst_console_texts.moc"
