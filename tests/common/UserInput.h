// What a user does with the keyboard and the mouse, for the tests that drive the
// real window.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// Types `text` key by key, Chinese included, as an input method delivers it.
void typeText(QWidget *target, const QString &text);

// One wheel event over the middle of `target`; a negative delta turns the wheel
// towards the user.
void turnWheel(QWidget *target, int delta);
// One wheel or touchpad event over the middle of `target` with both turns (x to
// the right, y away from the user) and the phase of a touchpad gesture.
void turnWheel(QWidget *target, QPoint angleDelta, Qt::ScrollPhase phase);
