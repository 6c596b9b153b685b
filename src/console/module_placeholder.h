#pragma once

#include <QWidget>

// The module area's stand-in for a module without content: a terminal icon and
// "МОДУЛЬ n В РАЗРАБОТКЕ...", centred.
class ModulePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ModulePlaceholder(int index, QWidget *parent = nullptr);

    int index() const { return _index; }

private:
    const int _index;
};
