#pragma once

#include <QColor>
#include <QWidget>

#include "core/input_filter.h"

class QLabel;
class QLineEdit;
class HackerInputFrame;
class InputFilterValidator;

// A labelled one-line text field in one accent colour, as wide as the space it is offered:
//   header row: `label` (size 12, bold) at the left, the error text (red, size 10, bold) at the
//               right while one is set;
//   a gap of 5;
//   the field: padding 15, fill `color` at 2%, rounded outline (radius 4) 1 wide at 30% or 1.5
//              wide at full strength while focused, red while an error is set; text and 2-wide
//              cursor in `color`, hint at 30% while empty, "•" per character when masked.
// Every edit the user makes passes through the filters in list order before the field takes it,
// so even lineEdit()'s own signals carry only filtered text. setText() does not run the filters
// (lineEdit()->setText() does). The line edit's validator is in use for this.
//
// The widget is kept for the screen's lifetime; the setters change it in place.
class HackerInput : public QWidget {
    Q_OBJECT
public:
    HackerInput(const QString &label, const QColor &color, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setColor(const QColor &color);
    void setPassword(bool isPassword);
    // An empty hint shows an empty box.
    void setHint(const QString &hint);
    void setFilters(InputFilterList filters);
    // An empty text removes the error and restores the accent borders.
    void setErrorText(const QString &errorText);

    QString label() const;
    QColor color() const { return _color; }
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }

    QString text() const;
    void setText(const QString &text);
    // The field itself (its text, focus, signals such as returnPressed).
    QLineEdit *lineEdit() const { return _edit; }

signals:
    // The text after an edit by the user, already filtered.
    void textEdited(const QString &text);

private:
    void _refreshColors();

    QColor _color;
    InputFilterValidator *_validator = nullptr;
    QLabel *_label = nullptr;
    QLabel *_error = nullptr;
    HackerInputFrame *_frame = nullptr;
    QLineEdit *_edit = nullptr;
};
