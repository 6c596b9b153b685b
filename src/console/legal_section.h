#pragma once

#include <QWidget>

class QLabel;

// One clause of the legal contract: the heading in white bold with a dark green bar along its
// left side, then the body at 70% white with lines 1.5 times the type size apart, and 30 below.
class LegalSection : public QWidget {
    Q_OBJECT
public:
    LegalSection(const QString &heading, const QString &body, QWidget *parent = nullptr);

    QLabel *heading() const { return _heading; }
    QLabel *body() const { return _body; }

private:
    QLabel *_heading = nullptr;
    QLabel *_body = nullptr;
};
