#pragma once

#include <QWidget>

// The finance module: a fixed view of the yearly balance. It fetches nothing and has no
// controls; every figure on it is fixed.
class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;

    explicit FinanceScreen(QWidget *parent = nullptr);
};
