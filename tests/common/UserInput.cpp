#include "UserInput.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

void typeText(QWidget *target, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void turnWheel(QWidget *target, int delta)
{
    turnWheel(target, QPoint(0, delta), Qt::NoScrollPhase);
}

void turnWheel(QWidget *target, QPoint angleDelta, Qt::ScrollPhase phase)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), {}, angleDelta, Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &wheel);
}
