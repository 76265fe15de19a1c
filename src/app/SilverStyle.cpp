#include "SilverStyle.h"

#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

const QString paletteFile = QStringLiteral(":/SILVER/palette.ini");
const QString styleSheetFile = QStringLiteral(":/SILVER/silver.qss");

// Reads the [Palette] group: one "#rrggbb" colour per colour role, keyed by the
// role's name.
QString readPalette(QPalette &palette)
{
    if (!QFile::exists(paletteFile))
        return QStringLiteral("The palette of the Silver style is missing.");
    QSettings settings(paletteFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Palette"));
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QStringList keys = settings.childKeys();
    if (keys.isEmpty())
        return QStringLiteral("The palette of the Silver style is empty.");
    for (const QString &key : keys) {
        bool known = false;
        const int role = roles.keyToValue(key.toLatin1().constData(), &known);
        const QColor colour = QColor::fromString(settings.value(key).toString());
        if (!known || !colour.isValid())
            return QStringLiteral("The Silver style has a bad palette entry: %1").arg(key);
        palette.setColor(QPalette::ColorRole(role), colour);
    }
    return {};
}

} // namespace

QString applySilverStyle(QApplication &app)
{
    QFile sheet(styleSheetFile);
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("The Silver style cannot be read: %1").arg(sheet.errorString());
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!fusion)
        return QStringLiteral("The Fusion style that Silver builds on is missing.");
    QPalette palette = fusion->standardPalette();
    if (QString error = readPalette(palette); !error.isEmpty())
        return error;

    app.setStyle(fusion.release());
    app.setPalette(palette);
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return {};
}
