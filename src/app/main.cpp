#include "Dialogs.h"
#include "ExitRequests.h"
#include "QtTranslations.h"
#include "SilverStyle.h"
#include "Texts.h"
#include "Unit1.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installQtTranslations(app);
    // What went wrong with the style is for its developers; the user learns only
    // that the program goes on with the default look.
    if (!applySilverStyle(app).isEmpty())
        Dialogs::showErrorReport(Texts::styleErrorText());
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    TForm1 form;
    form.FormCreate();
    // Asked to end while start-up showed its message: the window has closed
    // already, and is never shown.
    if (ExitRequests::received())
        return 0;
    form.move(form.screen()->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
