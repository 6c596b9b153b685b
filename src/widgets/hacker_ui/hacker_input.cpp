/*
 * Builds a labelled one-line text field that passes the user's edits through a list of filters and
 * can show an error message beside the label. A user's edit reaches _onEdited() through
 * textEdited; it filters the proposed text against _accepted, the last value let through, writes a
 * differing result back and reports the outcome with its own textEdited. Text set from code skips
 * the filters and only updates _accepted through textChanged. A change of colour or error ends in
 * _refreshColors().
 */
#include "widgets/hacker_ui/hacker_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "theme.h"
#include "widgets/hacker_ui/hacker_input_frame.h"
#include "widgets/hacker_ui/hacker_line_edit.h"

namespace {

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

HackerInput::HackerInput(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _color(color) {
    _label = new QLabel(label, this);
    _label->setFont(Theme::font(12, true));
    _error = new QLabel(this);
    _error->setFont(Theme::font(10, true));
    _error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(_error, Theme::alarmRed);
    _error->hide();

    _edit = new HackerLineEdit(this);
    _edit->setFont(Theme::font(16));
    _frame = new HackerInputFrame(_edit, this);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(_label);
    header->addStretch(1);
    header->addWidget(_error);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(5);
    column->addWidget(_frame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the whole field with setFocus() lands in the line edit, so typing works at
    // once.
    setFocusProxy(_edit);

    connect(_edit, &QLineEdit::textEdited, this, &HackerInput::_onEdited);
    // Text set from code (by this widget or through lineEdit()) becomes the value the next
    // edit starts from; the signal may carry a value a filter has already replaced.
    connect(_edit, &QLineEdit::textChanged, this, [this] { _accepted = _edit->text(); });
    // Needs the label, the edit and the frame to exist, so it comes last.
    _refreshColors();
}

void HackerInput::setLabel(const QString &label) {
    _label->setText(label);
}

QString HackerInput::label() const {
    return _label->text();
}

void HackerInput::setColor(const QColor &color) {
    _color = color;
    _refreshColors();
}

void HackerInput::setPassword(bool isPassword) {
    _edit->setEchoMode(isPassword ? QLineEdit::Password : QLineEdit::Normal);
}

void HackerInput::setHint(const QString &hint) {
    _edit->setPlaceholderText(hint);
}

// New filters take effect at the next edit; the text already in the field is not checked again.
void HackerInput::setFilters(InputFilterList filters) {
    _filters = std::move(filters);
}

void HackerInput::setErrorText(const QString &errorText) {
    _error->setText(errorText);
    // An empty text clears the error and hides its label.
    _error->setVisible(!errorText.isEmpty());
    _refreshColors();
}

QString HackerInput::errorText() const {
    return _error->text();
}

QString HackerInput::text() const {
    return _edit->text();
}

void HackerInput::setText(const QString &text) {
    _edit->setText(text);
}

void HackerInput::_onEdited(const QString &proposed) {
    // QLineEdit emits textEdited before textChanged, so _accepted still holds the text from before
    // this edit.
    const QString value = applyInputFilters(_filters, _accepted, proposed);
    if (value != proposed) {
        // Keep the cursor where the user's edit left it, less what the filters took away.
        const qsizetype removed = proposed.size() - value.size();
        // If "12a34" with the cursor at 3 is filtered to "1234", one character went and the cursor
        // belongs at 2. The clamp keeps it inside the new text when the filters remove more than
        // stood before it.
        const qsizetype cursor =
            std::clamp<qsizetype>(_edit->cursorPosition() - removed, 0, value.size());
        // setText() does not emit textEdited, so this slot is not entered again, but it moves the
        // cursor to the end; hence the position is worked out before and restored after.
        _edit->setText(value);
        _edit->setCursorPosition(int(cursor));
    }
    _accepted = value;
    emit textEdited(value);
}

void HackerInput::_refreshColors() {
    setTextColor(_label, _color);
    QPalette palette = _edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, _color);
    palette.setColor(QPalette::PlaceholderText, Theme::withOpacity(_color, 0.3));
    palette.setColor(QPalette::Highlight, Theme::withOpacity(_color, 0.4));
    palette.setColor(QPalette::HighlightedText, _color);
    _edit->setPalette(palette);
    _frame->setColors(_color, hasError());
}
