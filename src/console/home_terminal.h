#pragma once

#include <QWidget>

// The console's home module: the central terminal panel with the operator's name and node.
class HomeTerminal : public QWidget {
    Q_OBJECT
public:
    HomeTerminal(const QString &firstName, const QString &lastName, QWidget *parent = nullptr);
};
