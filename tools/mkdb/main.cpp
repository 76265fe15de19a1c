// Builds the prescription database from the source files: checks every row,
// enciphers the compositions with the key text and writes a fresh SQLite file.
//
// usage: velmora_mkdb --key KEYTEXT --output FILE SOURCE...

#include "Composition.h"
#include "DataTable.h"
#include "PrescriptionSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "velmora_mkdb: %s\n", qPrintable(message));
    return 1;
}

QString writeDatabase(const QString &path, const QList<Prescription> &rows, const QByteArray &key)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open())
        return db.lastError().text();
    QSqlQuery query(db);
    const auto run = [&](const QString &sql) {
        return query.exec(sql) ? QString() : query.lastError().text() + QStringLiteral(" in: ") + sql;
    };
    QStringList setup{QStringLiteral("PRAGMA journal_mode=OFF"), QStringLiteral("BEGIN")};
    setup << DataTable::createStatements();
    for (const QString &sql : std::as_const(setup)) {
        if (const QString error = run(sql); !error.isEmpty())
            return error;
    }
    QList<int> allColumns;
    for (int c = 0; c < DataTable::ColumnCount; ++c)
        allColumns << c;
    if (!query.prepare(DataTable::insertStatement(allColumns)))
        return query.lastError().text();
    int number = 0;
    for (const Prescription &row : rows) {
        QVariantList values = row.values;
        values[DataTable::Number] = ++number;
        values[DataTable::Composition] =
            encipherComposition(values[DataTable::Composition].toString(), key);
        for (const QVariant &value : std::as_const(values))
            query.addBindValue(value);
        if (!query.exec())
            return QStringLiteral("%1:%2: %3").arg(row.file).arg(row.line).arg(query.lastError().text());
    }
    if (const QString error = run(QStringLiteral("COMMIT")); !error.isEmpty())
        return error;
    if (const QString error = run(QStringLiteral("VACUUM")); !error.isEmpty())
        return error;
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString output;
    QByteArray key;
    QStringList sources;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--output") && !args.isEmpty())
            output = args.takeFirst();
        else if (arg == QLatin1String("--key") && !args.isEmpty())
            key = args.takeFirst().toUtf8();
        else
            sources << arg;
    }
    if (output.isEmpty() || sources.isEmpty())
        return fail(QStringLiteral("usage: velmora_mkdb --key KEYTEXT --output FILE SOURCE..."));

    PrescriptionSource source;
    for (const QString &name : std::as_const(sources)) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(name, file.errorString()));
        if (const auto error = source.parse(name, QString::fromUtf8(file.readAll())))
            return fail(error->message);
    }
    if (const auto error = source.check())
        return fail(error->message);

    QFile::remove(output);
    if (const QString error = writeDatabase(output, source.rows(), key); !error.isEmpty()) {
        QFile::remove(output);
        return fail(error);
    }
    std::printf("velmora_mkdb: %lld prescriptions written to %s\n",
                static_cast<long long>(source.rows().size()), qPrintable(output));
    return 0;
}
