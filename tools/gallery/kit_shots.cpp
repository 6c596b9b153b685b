// The terminal visual kit, each component in its distinct states.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/drovik_app.h"
#include "gallery.h"
#include "gallery_services.h"
#include "kit/hacker_ui.h"
#include "kit/theme.h"
#include "kit/title_bar.h"

namespace {

QLabel *sampleText(const QString &text, const QColor &color = Theme::terminalGreen) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(14));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

// The trailing arguments are positional, so a password field has to spell out hint, text and error
// first; {} leaves one of them empty.
HackerInput *input(const QString &label, const QColor &color, const QString &hint = {},
                   const QString &text = {}, const QString &error = {}, bool password = false) {
    auto *field = new HackerInput(label, color);
    field->setHint(hint);
    field->setText(text);
    field->setErrorText(error);
    field->setPassword(password);
    return field;
}

// Meant as a shot's prepare step, which runs once the widget is shown. The stage must hold a
// HackerInput, because the result of findChild is used unchecked; with several, the first one
// found gets the focus.
void focusInput(QWidget *stage) {
    stage->findChild<HackerInput *>()->lineEdit()->setFocus();
}

// Sets the flag that underMouse() reads instead of moving a pointer, so the state doesn't depend
// on where a cursor is. No repaint is requested here: the later grab() paints the widget anew.
template <class Button> void hover(QWidget *stage) {
    stage->findChild<Button *>()->setAttribute(Qt::WA_UnderMouse);
}

// Clearing first matters because setFocus() does nothing on a widget that already has the focus,
// so the button would never receive a focus event carrying the Tab reason.
template <class Button> void focusByKeyboard(QWidget *stage) {
    auto *button = stage->findChild<Button *>();
    button->clearFocus(); // the window gave it the focus on showing, and not by the keyboard
    button->setFocus(Qt::TabFocusReason);
}

// setDown() gives the pressed look without emitting pressed() or clicked(), so no action connected
// to those signals runs while the picture is taken.
template <class Button> void press(QWidget *stage) {
    stage->findChild<Button *>()->setDown(true);
}

// The entries become children of the bar through its layout and are deleted with it. The closing
// stretch takes up spare height, which keeps the entries together at the top at their own heights.
QWidget *sidebar(const QList<QWidget *> &entries) {
    auto *bar = new QWidget;
    fillBackground(bar, Theme::sidebarBlack);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *entry : entries)
        column->addWidget(entry);
    column->addStretch(1);
    return bar;
}

// A bar with a single item. The shots below vary the two levels: required 1 against user 0 is
// pictured as locked, 1 against 1 as open.
QWidget *entry(bool active, int required, int user,
               const QString &label = QStringLiteral("ДОМАШНЯЯ")) {
    return sidebar({new SidebarItem(QStringLiteral("🏠"), label, active, required, user)});
}

// Pins the component's width whatever the shot's size is. With width 466 and the stage's margin of
// 20 on both sides, a shot of size {} comes out 466 + 40 = 506 wide, taken from the size hint.
QWidget *column(int width, QWidget *component) {
    auto *holder = new QWidget;
    holder->setFixedWidth(width);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(component);
    return onStage(holder);
}

QWidget *screenWithTitleBar() {
    auto *screen = new GridBackground(0.05);
    fillBackground(screen, Theme::screenBlack);
    TitleBar::attachTo(screen);
    return screen;
}

// Every glyph the program uses, with its role, in the embedded icon font.
QWidget *iconSheet() {
    // The style defaults to filled, so only the outlined glyphs have to name one in the list.
    struct Glyph {
        char32_t codepoint;
        QString role;
        Icons::Style style = Icons::Style::filled;
    };
    const QList<Glyph> glyphs{
        {Icons::minimise, "minimise"},
        {Icons::restore, "restore"},
        {Icons::maximise, "maximise"},
        {Icons::close, "close"},
        {Icons::locked, "locked"},
        {Icons::emblem, "emblem (outlined)", Icons::Style::outlined},
        {Icons::noAvatar, "no avatar"},
        {Icons::modulePlaceholder, "module placeholder"},
        {Icons::accessDenied, "access denied (outlined)", Icons::Style::outlined},
        {Icons::contractAccepted, "contract accepted"},
        {Icons::oneTimeCode, "one-time code"},
    };
    auto *sheet = new QWidget;
    auto *rows = new QVBoxLayout(sheet);
    for (const auto &[glyph, role, style] : glyphs) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(Icons::text(glyph));
        icon->setFont(Icons::font(24, style));
        icon->setFixedWidth(40);
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::cyan.name()));
        row->addWidget(icon);
        // The code is written in hexadecimal, padded with zeros to four digits, so 0x41 would read
        // U+0041. toUpper() comes before the role is inserted, which leaves the role's own lower
        // case alone.
        row->addWidget(sampleText(QStringLiteral("U+%1  %2")
                                      .arg(quint32(glyph), 4, 16, QLatin1Char('0'))
                                      .toUpper()
                                      .arg(role)));
        rows->addLayout(row);
    }
    return onStage(sheet);
}

// These two sit at namespace scope so that the shots' lambdas, which capture nothing, can use
// them.
const QString longCaption = QStringLiteral("[ ПОДТВЕРДИТЬ ЦИФРОВУЮ СИГНАТУРУ ОПЕРАТОРА ]");
// Joined by underscores, with no space at which the text could wrap.
const QString longLabel = QStringLiteral("ОЧЕНЬ_ДЛИННОЕ_НАЗВАНИЕ_МОДУЛЯ_БЕЗ_ПРОБЕЛОВ_И_ЕЩЁ");

// Constructing this object registers the area, but the lambda runs only when shots() is called.
// The widgets wait even longer, for each shot's build, because none may be created before the
// QApplication exists, and the last shot also needs the gallery's clock to be set.
const GalleryArea kit(QStringLiteral("kit"), [] {
    // The height of 0 leaves it to render(), which asks the widget for its height at this width,
    // or for its size hint. The stage's margins leave 460 - 40 = 420 for the input.
    const QSize field(460, 0);
    return QList<GalleryShot>{
        {"grid_0.02", {400, 300}, [] { return new GridBackground(0.02); }},
        {"grid_0.05_screen_with_title_bar", {400, 300}, screenWithTitleBar},
        {"grid_1", {400, 300}, [] { return new GridBackground(1.0); }},
        {"bracket_empty_400",
         {440, 140},
         [] { return onStage(new BracketContainer(nullptr, 400, Theme::cyan)); }},
        {"bracket_text_400_amber",
         {440, 200},
         [] {
             // The shot is 440 wide so that the stage's two margins of 20 leave exactly the 400
             // the container is given.
             return onStage(new BracketContainer(sampleText("БАЛАНС: 0.00"), 400, Theme::amber));
         }},
        {"bracket_infinity_900",
         {940, 200},
         [] {
             // No fixed limit is given here, so the stage decides the room: 940 - 40 = 900.
             return onStage(new BracketContainer(sampleText("> DROVIK OS TERMINAL"),
                                                 BracketContainer::infinity, Theme::terminalGreen));
         }},
        {"bracket_full_width_child_550",
         {590, 220},
         [] {
             // Both the container and the button inside it are under test: the container gets 590
             // - 40 = 550, and the button is given infinity instead of a width of its own.
             return onStage(new BracketContainer(
                 new HackerButton("[ ИНИЦИАЛИЗАЦИЯ ]", Theme::cyan, HackerButton::infinity), 550,
                 Theme::cyan));
         }},
        {"input_empty", field,
         [] { return onStage(input("> IDENTIFIER:", Theme::terminalGreen)); }},
        {"input_hint", field,
         [] { return onStage(input("> CODE:", Theme::amber, QStringLiteral("123456"))); }},
        {"input_text_focused", field,
         [] { return onStage(input("> IDENTIFIER:", Theme::terminalGreen, {}, "operator_7")); },
         focusInput},
        {"input_password", field,
         [] { return onStage(input("> SECURITY KEY:", Theme::cyan, {}, "secret", {}, true)); }},
        {"input_error", field,
         [] {
             // The error text is handed in ready-made, so the picture doesn't depend on any check
             // of the sample date.
             return onStage(input("> ДАТА РОЖДЕНИЯ:", Theme::cyan, "ДД.ММ.ГГГГ", "31.02",
                                  QStringLiteral("ФОРМАТ: ДД.ММ.ГГГГ")));
         }},
        {"input_error_focused", field,
         [] {
             return onStage(input("> ДАТА РОЖДЕНИЯ:", Theme::cyan, "ДД.ММ.ГГГГ", "31.02",
                                  QStringLiteral("ФОРМАТ: ДД.ММ.ГГГГ")));
         },
         focusInput},
        {"button_natural", {}, [] { return onStage(new HackerButton("[ ВОЙТИ ]", Theme::cyan)); }},
        {"button_infinity_466",
         {},
         [] {
             return column(466, new HackerButton("[ ИНИЦИАЛИЗАЦИЯ ]", Theme::terminalGreen,
                                                 HackerButton::infinity));
         }},
        {"button_hover",
         {},
         [] { return onStage(new HackerButton("[ ВОЙТИ ]", Theme::cyan)); },
         hover<HackerButton>},
        {"button_pressed",
         {},
         [] { return onStage(new HackerButton("[ ВОЙТИ ]", Theme::cyan)); },
         press<HackerButton>},
        {"button_focused",
         {},
         [] { return onStage(new HackerButton("[ ВОЙТИ ]", Theme::terminalGreen)); },
         focusByKeyboard<HackerButton>},
        {"button_wrapping_260",
         {},
         [] { return onStage(new HackerButton(longCaption, Theme::amber, 260)); }},
        {"sidebar_item_open", {260, 0}, [] { return entry(false, 1, 1); }},
        {"sidebar_item_active", {260, 0}, [] { return entry(true, 0, 1); }},
        {"sidebar_item_hover", {260, 0}, [] { return entry(false, 0, 1); }, hover<SidebarItem>},
        {"sidebar_item_locked", {260, 0}, [] { return entry(false, 1, 0); }},
        {"sidebar_item_active_locked", {260, 0}, [] { return entry(true, 2, 1); }},
        {"sidebar_item_long_locked", {260, 0}, [] { return entry(false, 3, 1, longLabel); }},
        {"sidebar_category",
         {260, 0},
         [] { return sidebar({new SidebarCategory(QStringLiteral("CORE MODULES"))}); }},
        {"title_bar", {800, 120}, screenWithTitleBar},
        {"title_bar_hover_close",
         {800, 120},
         screenWithTitleBar,
         [](QWidget *stage) {
             // Asks for the close button by name, since hover<Button>() would take the first child
             // of the given type, which need not be this one.
             stage->findChild<WindowControlButtons *>()->closeButton()->setAttribute(
                 Qt::WA_UnderMouse);
         }},
        {"title_bar_maximised",
         {800, 120},
         [] { return new DrovikApp(galleryServices(), screenWithTitleBar()); },
         [](QWidget *window) { window->showMaximized(); }},
        {"icons", {}, iconSheet},
    };
});

} // namespace
