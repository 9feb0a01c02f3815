#pragma once

#include "TPageFile.h"

#include <QMainWindow>

class QAction;
class TfraWebPageEdit;
class TFormResourceManager;

// The program's own page editor (quorvis-dhtml): the editing frame in a
// window of its own on one HTML file, whose body it edits and saves back,
// leaving the rest of the file as it was. The merchant chooses it like any
// other HTML editor.
class TfrmDHTMLEdit : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmDHTMLEdit(QWidget* parent = nullptr);

    // False (with the reason) when the file cannot be read.
    bool Open(const QString& file, QString* error = nullptr);
    // False (with the reason) when the file cannot be written.
    bool Save(QString* error = nullptr);
    bool Modified();
    const QString& FileName() const { return m_file; }

    TfraWebPageEdit* fraWebPageEdit = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void mnuSaveClick();

    QString m_file;
    // As the file was read: saved back in its own encoding.
    TPageFile m_page;
    QString m_document;
    QString m_savedBody;
    QMenu* mnuFile = nullptr;
    TFormResourceManager* FormResourceManager = nullptr;
};
