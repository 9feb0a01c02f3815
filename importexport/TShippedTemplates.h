#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TImportTemplate;
class TImportTemplates;
template <class T>
class TRef;

// Import templates for the product files of the shop systems merchants come
// from, offered beside a store's own templates and saved into the store the
// first time one is used.
struct TShippedTemplate
{
    QString name;
    QString description;
    int kind = 0;
    QList<QPair<QString, QString>> maps; // source column, destination
};

namespace TShippedTemplates {

const QList<TShippedTemplate>& All();
// The template of that name (letter case ignored), or nullptr.
const TShippedTemplate* Find(const QString& name);
// Saves the template into the store, reading the text file given.
TRef<TImportTemplate> Install(TImportTemplates& templates, const TShippedTemplate& shipped, const QString& sourceFile);

} // namespace TShippedTemplates
