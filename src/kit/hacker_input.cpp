/*
 * Assembles a labelled text field from a header row, a framed line edit and a validator, and
 * forwards its setters to them. User edits pass through the validator before the line edit emits
 * textEdited, which is passed on as this widget's own signal. Colours are applied in one place,
 * _refreshColors(), which runs after any change of accent or error.
 */
#include "kit/hacker_input.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "kit/hacker_input_frame.h"
#include "kit/hacker_line_edit.h"
#include "kit/input_filter_validator.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

namespace {

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

HackerInput::HackerInput(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _color(color) {
    _label = new PlainLabel(label, this);
    _label->setFont(Theme::font(12, Theme::Weight::bold));
    _error = new PlainLabel(this);
    _error->setFont(Theme::font(10, Theme::Weight::bold));
    _error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(_error, Theme::alarmRed);
    _error->hide();

    _edit = new HackerLineEdit(this);
    _edit->setFont(Theme::font(16));
    // The frame puts the line edit in its own layout, which makes the frame its parent in place of
    // this widget.
    _frame = new HackerInputFrame(_edit, this);
    // Screen readers announce the field by its label.
    _label->setBuddy(_edit);
    _edit->setAccessibleName(label);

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
    // Giving the focus to this widget hands it to the line edit.
    setFocusProxy(_edit);

    _validator = new InputFilterValidator(_edit);
    // QLineEdit emits textEdited only for edits by the user, so setText() doesn't reach this
    // signal.
    connect(_edit, &QLineEdit::textEdited, this, &HackerInput::textEdited);
    // Runs last because it touches the label, the line edit and the frame, which must all exist.
    _refreshColors();
}

void HackerInput::setLabel(const QString &label) {
    _label->setText(label);
    // The accessible name is a separate copy of the label text and has to be changed along with
    // it.
    _edit->setAccessibleName(label);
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

void HackerInput::setFilters(InputFilterList filters) {
    _validator->setFilters(std::move(filters));
}

void HackerInput::setErrorText(const QString &errorText) {
    _error->setText(errorText);
    _error->setVisible(!errorText.isEmpty());
    // The frame is told of the error only through this call, which reads the text just set.
    _refreshColors();
}

QString HackerInput::errorText() const {
    return _error->text();
}

QString HackerInput::text() const {
    return _edit->text();
}

void HackerInput::setText(const QString &text) {
    _validator->setTextUnfiltered(text);
}

void HackerInput::_refreshColors() {
    setTextColor(_label, _color);
    QPalette palette = _edit->palette();
    // A transparent base lets the frame's faint fill show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, _color);
    palette.setColor(QPalette::PlaceholderText, Theme::withOpacity(_color, 0.3));
    palette.setColor(QPalette::Highlight, Theme::withOpacity(_color, 0.4));
    palette.setColor(QPalette::HighlightedText, _color);
    _edit->setPalette(palette);
    _frame->setColors(_color, hasError());
}
