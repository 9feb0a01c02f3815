#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// Where the category and product dialogs edit descriptions: the program's
// HTML editing frame (TfraWebPageEdit) with one text, or two on tabs (a
// product's short and detailed description). The dialogs set the texts and
// read them back when they save; a text the merchant has not touched comes
// back as it was given, its pictures brought under the base folder.
class TDescriptionEditor : public QWidget
{
    Q_OBJECT

public:
    // The program's editor, with a tab per text when there are two.
    static TDescriptionEditor* Create(QWidget* parent, int texts);

    // The folder the texts' relative references resolve against (pictures
    // under it are where the site build finds them).
    virtual void SetBaseFolder(const QString& folder) = 0;
    virtual void SetTabCaptions(const QStringList& captions) = 0;
    virtual void SetText(int which, const QString& html) = 0;
    virtual QString Text(int which) = 0;

    // Free for the host: the product dialog keeps the product's identifier
    // here, so that it copies texts only into the product they belong to.
    QString OwnerKey;

protected:
    using QWidget::QWidget;
};
