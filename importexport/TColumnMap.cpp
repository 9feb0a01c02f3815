/*
 * Supplies the shared column declaration and turns source names to and from their stored form,
 * where each blank is kept as "%%%%".
 */
#include "TColumnMap.h"

const TColumnMap::Columns& TColumnMap::Cols()
{
    static const Columns columns;
    return columns;
}

QString TColumnMap::EncodeSourceName(const QString& name)
{
    QString stored = name;
    return stored.replace(u' ', QStringLiteral("%%%%"));
}

QString TColumnMap::DecodeSourceName(const QString& stored)
{
    QString name = stored;
    return name.replace(QStringLiteral("%%%%"), QStringLiteral(" "));
}

QStringList TColumnMap::SourceColumns() const
{
    // A name without the join mark gives a list of just that one name.
    return SrcName().split(QString::fromLatin1(JoinMark));
}
