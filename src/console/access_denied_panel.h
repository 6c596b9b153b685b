#pragma once

#include <QWidget>

// What the module area shows to an operator of level 0 who chose a module other than home and
// the legal declaration. It has no control: the operator leaves it through the menu.
class AccessDeniedPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 600;

    explicit AccessDeniedPanel(QWidget *parent = nullptr);
};
