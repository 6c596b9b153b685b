#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

// The box of a HackerInput around its line edit: padding, faint fill and the rounded outline
// whose width and colour follow the line edit's focus and the input's error state.
class HackerInputFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 15;
    static constexpr qreal radius = 4;

    HackerInputFrame(QLineEdit *edit, QWidget *parent);

    void setColors(const QColor &accent, bool error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *_edit;
    QColor _accent;
    bool _error = false;
};
