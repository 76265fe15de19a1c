// A click on a control that has no click signal of its own (a picture, a label,
// an edit box), with a button's rules: the left button pressed and released both
// over the control. Dragging off before the release cancels the click; dragging
// back on before the release makes it count again. The control still gets every
// mouse event itself.
#pragma once

#include <QObject>

class QWidget;

class ClickTracker : public QObject
{
    Q_OBJECT
public:
    // Watches `control` and lives as long as it does.
    explicit ClickTracker(QWidget *control);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    bool m_pressed = false;
};
