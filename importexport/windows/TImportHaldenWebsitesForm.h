#pragma once

#include "TWebsiteImport.h"
#include "TWindowKit.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class TUserSettings;

// Asks which websites of earlier releases to import: the source files those
// releases remembered, each ticked unless it was imported before, or another
// file chosen with Browse.
class TImportHaldenWebsitesForm : public QDialog
{
    Q_OBJECT

public:
    // One source file the earlier releases remembered.
    struct TEntry
    {
        QString path;
        bool imported = false; // listed under the settings' "Imported Files": offered unticked
    };

    // The files remembered by the full product and then by the vyoTolvane
    // edition, each once (letter case ignored), those gone from disk left out.
    // The history files lie beside the settings file: "Quorvis.ini" and
    // "vyoTolvane.ini", each with its paths as the values of the section "history".
    static QList<TEntry> History(const TUserSettings& settings);
    static QString HistoryFile(const TUserSettings& settings, const QString& release);

    // Lists the history of the user's settings.
    explicit TImportHaldenWebsitesForm(QWidget* parent = nullptr);
    // Lists the entries given (the documentation's pictures).
    TImportHaldenWebsitesForm(QWidget* parent, const QList<TEntry>& entries);

    // The file chosen with Browse; empty when the dialog closed with OK.
    const QString& FileName() const { return m_fileName; }
    int Count() const;
    QStringList CheckedFiles() const;
    // What to import: the file chosen with Browse alone, else the ticked
    // entries in list order.
    QStringList Sources() const;

    // The opener registered under WindowNames::ImportHaldenWebsites: asks, then
    // imports each source into a website of its own, telling the merchant what
    // became of each. The owner (the website selection) is disabled while a
    // source is imported.
    static void Execute(QWidget* owner, int page);
    // The import of those sources, as Execute runs it after the dialog.
    static void ImportSources(QWidget* owner, const QStringList& sources);
    // What the merchant is told of one source's import: why it failed (an
    // error) or was skipped (a warning), or what of an imported website could
    // not be taken over (information); nothing for a website imported whole.
    static void ShowOutcome(const TWebsiteImport::TOutcome& outcome);

    QLabel* lblExplanation = nullptr;
    QListWidget* lstFiles = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FillList(const QList<TEntry>& entries);
    void btnBrowseClick();
    void btnSelectAllClick();

    QString m_fileName;
    TCaptionTable m_captions;
};
