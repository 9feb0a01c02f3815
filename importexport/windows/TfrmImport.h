#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
struct TImportSummary;
struct TOpenRequest;

// The import and export window: the templates of one direction (all kinds or
// one) and the buttons that edit and run them.
class TfrmImport : public QDialog
{
    Q_OBJECT

public:
    enum class Direction { Import = 0, Export = 1 };

    // `kind` 0 lists every template of the direction, else those of that kind
    // (import kinds 1 customers to 4 accounts, export kinds 1 products to 4
    // categories). `category` is the category products go into by default.
    TfrmImport(QWidget* owner, Direction direction, int kind, qint64 category = 0);

    // The opener registered under WindowNames::Import: page 0 imports, 1
    // exports; accepted when a run completed.
    static void Execute(QWidget* owner, TOpenRequest& request);

    Direction ImportDirection() const { return m_direction; }
    // The window's kind: the current template's, else the one it was opened for.
    int ImpExpType() const;
    // The template of the current row; 0 when the list is empty.
    qint64 CurrentTemplateID() const;
    // The shipped template chosen (not yet saved into the store), or empty.
    QString CurrentShippedName() const;
    // What the last import added, updated and left out, as the window told it.
    QString LastSummary() const { return m_lastSummary; }
    // The text of an import's summary: the counts, then the first 20 rows listed.
    static QString SummaryText(const TImportSummary& summary);

    QLabel* lblTitle = nullptr;
    QLabel* lblHeading = nullptr;
    QTreeWidget* lvTemplates = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void LoadTemplates(qint64 select = 0);
    void CurrentChanged();
    void btnEditClick();
    void btnNewClick();
    void btnExecuteClick();
    void btnDeleteClick();
    void RunImport();
    void RunExport();
    void Relabel();

    Direction m_direction;
    int m_kind;
    qint64 m_category;
    QString m_lastSummary;
    TCaptionTable m_captions;
};
