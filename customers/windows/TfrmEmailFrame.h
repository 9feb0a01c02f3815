#pragma once

#include "TEmailTemplates.h"
#include "TWindowKit.h"

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QWebEngineView;
class TTemplateListModel;

// Page "Email" of the customer window: the e-mail templates (name, edited in
// place, and subject) above a preview of the current one.
class TfrmEmailFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmEmailFrame(QWidget* parent = nullptr);
    ~TfrmEmailFrame() override;

    void AddTemplate();
    void EditTemplate();
    void DeleteTemplate();
    void SendEmail();
    // The template of the current row; none when there are no templates.
    TRef<TEmailTemplate> CurrentTemplate() const;
    // What the preview was last given.
    const QString& PreviewHtml() const { return m_previewHtml; }

    QTableView* grdTemplates = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    QPushButton* btnAddTemplate = nullptr;
    QPushButton* btnEditTemplate = nullptr;
    QPushButton* btnDeleteTemplate = nullptr;
    QPushButton* btnSendEmail = nullptr;
    QMenu* mnuTemplates = nullptr;
    QAction* mnuAddTemplate = nullptr;
    QAction* mnuEditTemplate = nullptr;
    QAction* mnuDeleteTemplate = nullptr;
    QAction* mnuSendEmail = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPreview();
    void Select(quint32 id);

    TCaptionTable m_captions;
    TRef<TEmailTemplates> m_templates;
    TTemplateListModel* m_model = nullptr;
    QString m_previewHtml;
};
