#include "ClickTracker.h"

#include <QMouseEvent>
#include <QWidget>

ClickTracker::ClickTracker(QWidget *control)
    : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

bool ClickTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_pressed = m_control->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            // The press grabbed the mouse, so the release comes here wherever it is.
            if (m_control->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                emit clicked();
        }
        break;
    default:
        break;
    }
    return false;
}
