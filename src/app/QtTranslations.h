// Qt's own texts (the buttons of message boxes, the menus of text boxes) in
// Chinese, like the rest of the window, whatever the user's locale.
#pragma once

class QCoreApplication;

// Loads the system's Chinese translations of Qt into `app`. Without them (the
// package is not installed) Qt's texts stay in English.
void installQtTranslations(QCoreApplication &app);
