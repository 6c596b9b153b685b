#pragma once

#include <QWidget>

#include <vector>

// A QR code of a text, 140x140 with a 10-wide quiet margin on every side, at error-correction
// level L and the smallest version that holds the text. The modules are black squares on a
// transparent ground, drawn with whole-pixel edges so that neighbours leave no seams. A text that
// no QR code can hold (an empty one, or one too long for any version) leaves the area empty.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 140;
    static constexpr int quietMargin = 10;

    explicit QrCodeView(QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);

    // The symbol's version (1 to 40) and modules per side; 0 while there is no symbol.
    int version() const { return _version; }
    int moduleCount() const { return _modules; }
    bool isDark(int x, int y) const { return _dark[static_cast<std::size_t>(y * _modules + x)]; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    int _version = 0;
    int _modules = 0;
    std::vector<bool> _dark;
};
