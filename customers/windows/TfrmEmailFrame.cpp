/*
 * Shows the store's e-mail templates in a grid above an HTML preview, and lets the merchant add,
 * rename, edit and delete templates and send mail from them. TTemplateListModel sits between the
 * grid and the template collection: it hides every column but name and subject, and it writes a
 * changed name straight back to the stored template. The grid's current row drives the preview
 * through ShowPreview, and CurrentTemplate turns that row into a template by its TemplateNo.
 * Adding creates and saves an empty template, selects it and opens it in the editor. Sending opens
 * a modal composer seeded with the current template. Nothing is loaded unless the application has
 * a store open, and every action checks for that.
 */
#include "TfrmEmailFrame.h"

#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TEmailComposition.h"
#include "TfrmEmail.h"
#include "TfrmTemplate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The two columns of the template grid: the name, which may be edited in
// place (and is saved at once), and the subject.
class TTemplateListModel : public QSortFilterProxyModel
{
public:
    // The collection becomes the proxy's source, so the grid reads it through this proxy;
    // m_templates is kept so that edits can load templates by source row.
    TTemplateListModel(TEmailTemplates* templates, QObject* parent) : QSortFilterProxyModel(parent), m_templates(templates)
    {
        setSourceModel(templates);
    }

    // Finds a source column by its header text, so the model does not depend on the source's
    // column order; -1 when no header matches.
    int SourceColumn(const char* name) const
    {
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            if (sourceModel()->headerData(c, Qt::Horizontal).toString() == QLatin1StringView(name))
                return c;
        return -1;
    }
    // The proxy index is mapped back first, because proxy column 0 is whichever source column
    // passed the filter first.
    bool IsNameColumn(const QModelIndex& index) const { return mapToSource(index).column() == SourceColumn("TemplateName"); }

    // Only the name and subject columns reach the grid; every other column of the template
    // collection stays hidden.
    bool filterAcceptsColumn(int column, const QModelIndex&) const override
    {
        return column == SourceColumn("TemplateName") || column == SourceColumn("TemplateSubject");
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        // Only the name cell gets ItemIsEditable, which, with the grid's edit triggers, lets F2 or
        // a click on a selected name start editing in place.
        return IsNameColumn(index) ? f | Qt::ItemIsEditable : f;
    }
    // Accepts edits of the name only. The row is mapped to the source so the right template is
    // loaded, renamed and saved at once, and the value TMessenger::Run returns becomes the edit's
    // result.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !IsNameColumn(index))
            return false;
        const int row = mapToSource(index).row();
        return TMessenger::Run([&] {
            TRef<TEmailTemplate> t = m_templates->Items(row);
            t->SetName(value.toString());
            t->Save();
        });
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const int source = mapToSource(index(0, section)).column();
            // With no rows, index(0, section) is invalid and maps to no column, so the section
            // number alone picks the caption: 0 gives the name caption and any other section the
            // subject caption.
            if (rowCount() == 0)
                return section == 0 ? LangStr(5762) : LangStr(5710);
            // Captions come from language strings rather than the source's field names, so they
            // follow the language; the mapped column decides which caption a section shows.
            return source == SourceColumn("TemplateName") ? LangStr(5762) : LangStr(5710);
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

private:
    TEmailTemplates* m_templates;
};

namespace {

// The preview shows the template and goes nowhere: no scripts, no links followed.
class TPreviewPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType type, bool isMainFrame) override
    {
        // Only main-frame loads that are neither clicked links nor form submissions are allowed,
        // so the setHtml load goes through, while links and forms in the preview lead nowhere and
        // subframes are refused.
        return type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted && isMainFrame;
    }
};

} // namespace

// Builds the grid, the preview, the buttons and the context menu and sets captions; only when a
// store is open is the template model attached, otherwise m_model stays null and the grid is
// empty.
TfrmEmailFrame::TfrmEmailFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmEmailFrame"));
    grdTemplates = new QTableView(this);
    grdTemplates->setObjectName(QStringLiteral("grdTemplates"));
    grdTemplates->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the edit triggers because it opens the template editor below
    // instead.
    grdTemplates->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    grdTemplates->verticalHeader()->hide();
    grdTemplates->horizontalHeader()->setStretchLastSection(true);
    grdTemplates->setContextMenuPolicy(Qt::CustomContextMenu);
    // The frame filters the grid's keys so that Delete and Enter act on templates (see
    // eventFilter).
    grdTemplates->installEventFilter(this);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    auto* page = new TPreviewPage(WebBrowser1);
    // Scripts are off so HTML in a template cannot run code in the preview.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    WebBrowser1->setPage(page);
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    WebBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splTemplates"));
    splitter->addWidget(grdTemplates);
    splitter->addWidget(WebBrowser1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({200, 300});

    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1StringView(name));
        // Without auto-default none of these buttons becomes the default button when the frame
        // sits inside a dialog.
        b->setAutoDefault(false);
        return b;
    };
    btnAddTemplate = button("btnAddTemplate");
    btnEditTemplate = button("btnEditTemplate");
    btnDeleteTemplate = button("btnDeleteTemplate");
    btnSendEmail = button("btnSendEmail");
    connect(btnAddTemplate, &QPushButton::clicked, this, &TfrmEmailFrame::AddTemplate);
    connect(btnEditTemplate, &QPushButton::clicked, this, &TfrmEmailFrame::EditTemplate);
    connect(btnDeleteTemplate, &QPushButton::clicked, this, &TfrmEmailFrame::DeleteTemplate);
    connect(btnSendEmail, &QPushButton::clicked, this, &TfrmEmailFrame::SendEmail);

    mnuTemplates = new QMenu(this);
    mnuTemplates->setObjectName(QStringLiteral("mnuTemplates"));
    mnuSendEmail = mnuTemplates->addAction(QString(), this, &TfrmEmailFrame::SendEmail);
    mnuSendEmail->setObjectName(QStringLiteral("mnuSendEmail"));
    // Sending is the menu's default action, matching Enter and the send button.
    mnuTemplates->setDefaultAction(mnuSendEmail);
    mnuTemplates->addSeparator();
    mnuAddTemplate = mnuTemplates->addAction(QString(), this, &TfrmEmailFrame::AddTemplate);
    mnuAddTemplate->setObjectName(QStringLiteral("mnuAddTemplate"));
    mnuEditTemplate = mnuTemplates->addAction(QString(), this, &TfrmEmailFrame::EditTemplate);
    mnuEditTemplate->setObjectName(QStringLiteral("mnuEditTemplate"));
    mnuDeleteTemplate = mnuTemplates->addAction(QString(), this, &TfrmEmailFrame::DeleteTemplate);
    mnuDeleteTemplate->setObjectName(QStringLiteral("mnuDeleteTemplate"));
    connect(grdTemplates, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Send, Edit and Delete are enabled only when at least one template exists; Add stays
        // enabled. The request gives a point in viewport coordinates, hence the viewport's
        // mapping.
        const bool any = m_templates && m_templates->Count() > 0;
        for (QAction* a : {mnuSendEmail, mnuEditTemplate, mnuDeleteTemplate})
            a->setEnabled(any);
        mnuTemplates->popup(grdTemplates->viewport()->mapToGlobal(at));
    });
    // A double click opens the template; the name is edited in place with F2
    // or a click on the selected name.
    connect(grdTemplates, &QTableView::doubleClicked, this, &TfrmEmailFrame::EditTemplate);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddTemplate);
    buttons->addWidget(btnEditTemplate);
    buttons->addWidget(btnDeleteTemplate);
    buttons->addStretch();
    buttons->addWidget(btnSendEmail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    Caption(m_captions, btnAddTemplate, 5763);
    Caption(m_captions, btnEditTemplate, 5764);
    Caption(m_captions, btnDeleteTemplate, 5765);
    Caption(m_captions, btnSendEmail, 5728);
    Caption(m_captions, mnuAddTemplate, 5763);
    Caption(m_captions, mnuEditTemplate, 5764);
    Caption(m_captions, mnuDeleteTemplate, 5765);
    Caption(m_captions, mnuSendEmail, 5728);
    // On a language change the captions are applied again, and header sections 0 to 1 are
    // announced as changed so the view asks headerData for the new captions.
    WatchLanguage(this, [this] {
        m_captions.Apply();
        if (m_model)
            emit m_model->headerDataChanged(Qt::Horizontal, 0, 1);
    });
    m_captions.Apply();

    if (TApp::Instance().IsOpen()) {
        m_templates = TApp::Instance().EmailTemplates();
        m_model = new TTemplateListModel(m_templates.get(), this);
        grdTemplates->setModel(m_model);
        grdTemplates->horizontalHeader()->resizeSection(0, 220);
        // The preview follows the current row, and a reset of the model refreshes it as well.
        connect(grdTemplates->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmEmailFrame::ShowPreview);
        connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmEmailFrame::ShowPreview);
        // The first template is made current so the preview has something to show at once.
        if (m_model->rowCount() > 0)
            grdTemplates->setCurrentIndex(m_model->index(0, 0));
    }
}

TfrmEmailFrame::~TfrmEmailFrame() = default;

// Returns no template when there is no store, no model or no current row.
TRef<TEmailTemplate> TfrmEmailFrame::CurrentTemplate() const
{
    if (!m_templates || !m_model)
        return TRef<TEmailTemplate>();
    const QModelIndex current = grdTemplates->currentIndex();
    if (!current.isValid())
        return TRef<TEmailTemplate>();
    // The TemplateNo is read from the source row, then the template is looked up by that ID inside
    // TMessenger::Run; if the lookup fails, found stays empty.
    const quint32 id = ModelValue(m_templates.get(), m_model->mapToSource(current).row(), QStringLiteral("TemplateNo")).toUInt();
    TRef<TEmailTemplate> found;
    TMessenger::Run([&] { found = m_templates->ItemByID(id); });
    return found;
}

void TfrmEmailFrame::ShowPreview()
{
    TRef<TEmailTemplate> t = CurrentTemplate();
    // Without a current template the preview keeps what it last showed.
    if (!t)
        return;
    m_previewHtml = t->MessageBody();
    // The store folder is the base URL, so relative references in the body resolve against the
    // store; m_previewHtml keeps the text for PreviewHtml.
    WebBrowser1->setHtml(m_previewHtml, QUrl::fromLocalFile(TApp::Instance().StoreFolder()));
}

// Scans the proxy rows for the given TemplateNo and makes that row current; an unknown ID leaves
// the current row unchanged.
void TfrmEmailFrame::Select(quint32 id)
{
    if (!m_model)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int source = m_model->mapToSource(m_model->index(row, 0)).row();
        if (ModelValue(m_templates.get(), source, QStringLiteral("TemplateNo")).toUInt() == id) {
            grdTemplates->setCurrentIndex(m_model->index(row, 0));
            return;
        }
    }
}

void TfrmEmailFrame::AddTemplate()
{
    if (!m_templates)
        return;
    QString name;
    // Asks until the name is not blank: a name of only spaces is refused with a warning and the
    // box comes back, while Cancel ends without creating anything.
    for (;;) {
        QInputDialog box(this);
        box.setObjectName(QStringLiteral("InputBox"));
        box.setWindowTitle(LangStr(1425));
        box.setLabelText(LangStr(1426));
        box.setOkButtonText(LangStr(100));
        box.setCancelButtonText(LangStr(99));
        if (box.exec() != QDialog::Accepted)
            return;
        name = box.textValue();
        if (!name.trimmed().isEmpty())
            break;
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1427));
    }
    // id stays 0 if creation fails, and in that case nothing is selected or edited.
    quint32 id = 0;
    const bool made = TMessenger::Run([&] {
        TRef<TEmailTemplate> t = m_templates->NewTemplate();
        t->SetName(name);
        t->SetSubject(QString());
        t->SetMessageBody(QString());
        t->Save();
        id = t->ID();
    });
    if (!made)
        return;
    // The new template is made current first, because EditTemplate works on the current row.
    Select(id);
    EditTemplate();
}

void TfrmEmailFrame::EditTemplate()
{
    TRef<TEmailTemplate> t = CurrentTemplate();
    if (!t)
        return;
    // The ID is kept so that the template can be fetched again by ID once the modal editor has
    // closed.
    const quint32 id = t->ID();
    TfrmTemplate editor(this);
    editor.SetTemplateName(t->Name());
    editor.SetSubject(t->Subject());
    editor.SetBodyHtml(t->MessageBody());
    // Cancelling the editor changes nothing.
    if (editor.exec() != QDialog::Accepted)
        return;
    // Only the subject and the body are written back, and the body is first turned into the
    // document to send by TEmailComposition::DocumentToSend; the name shown in the editor is not
    // saved from here.
    TMessenger::Run([&] {
        TRef<TEmailTemplate> stored = m_templates->ItemByID(id);
        stored->SetSubject(editor.Subject());
        stored->SetMessageBody(TEmailComposition::DocumentToSend(editor.BodyHtml()));
        stored->Save();
    });
    // Selecting by ID and then showing the preview keeps the edited template current and its
    // preview up to date.
    Select(id);
    ShowPreview();
}

void TfrmEmailFrame::DeleteTemplate()
{
    TRef<TEmailTemplate> t = CurrentTemplate();
    // Nothing is deleted unless the merchant confirms the question in language string 1303.
    if (!t || !TMessenger::Current().Confirm(LangStr(1303)))
        return;
    TMessenger::Run([&] { t->Delete(); });
    // If no row is current after deletion, the first remaining row becomes current so that the
    // actions and the preview have a target.
    if (m_model && m_model->rowCount() > 0 && !grdTemplates->currentIndex().isValid())
        grdTemplates->setCurrentIndex(m_model->index(0, 0));
    ShowPreview();
}

void TfrmEmailFrame::SendEmail()
{
    TRef<TEmailTemplate> t = CurrentTemplate();
    if (!t)
        return;
    // Opens the composer modally with no recipients and the current template's ID, so the subject
    // and body come from the template and the recipients are picked in the composer.
    TfrmEmail::Open(this, {}, t->ID(), true);
}

bool TfrmEmailFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Delete and Enter on the grid are consumed here, and Enter sends from the current template
    // instead of reaching the grid; other keys, F2 among them, pass on.
    if (watched == grdTemplates && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            DeleteTemplate();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendEmail();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
