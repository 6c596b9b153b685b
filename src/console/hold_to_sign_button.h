#pragma once

#include <QWidget>

class BusyIndicator;

// The legal contract's button, in one of three looks:
//   hold      70 high, 2 px cyan frame, a cyan fill growing from the left over `progress`, and
//             the idle text at 0 or the signing percentage above it;
//   signing   70 high, 2 px cyan frame, a spinner in the middle;
//   accepted  faint green panel in a 2 px green frame: shield, "contract active" and its note.
// It reports holds and leaves it to its owner to decide what they do: pressing the pointer, or
// Space while it has the focus, starts a hold; releasing it, or moving the pointer away, ends it.
class HoldToSignButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { hold, signing, accepted };

    static constexpr int holdHeight = 70;
    static constexpr int borderWidth = 2;

    explicit HoldToSignButton(QWidget *parent = nullptr);

    Look look() const { return _look; }
    void setLook(Look look);
    double progress() const { return _progress; }
    void setProgress(double progress);

    // What the hold look writes over the fill for a progress.
    static QString holdCaption(double progress);
    // The progress as a whole percentage, the fraction cut off: 0.979 is 97.
    static int wholePercent(double progress);

    bool isHeld() const { return _pointerHeld || _spaceHeld; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void holdStarted();
    void holdEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The pointer and the space key hold the button each on its own.
    enum class Press { down, up };
    void _setHeld(bool &source, Press press);
    void _paintHold(QPainter &painter);
    void _paintAccepted(QPainter &painter);
    int _acceptedHeight(int width) const;
    void _describe();

    Look _look = Look::hold;
    double _progress = 0;
    bool _pointerHeld = false;
    bool _spaceHeld = false;
    // Only focus that the keyboard moved here shows the outline; a press of the pointer hides it.
    bool _focusFromKeyboard = false;
    BusyIndicator *_spinner = nullptr;
};
