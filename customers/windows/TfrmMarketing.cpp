/*
 * A four-page marketing dialog: exclusive picture buttons whose group IDs equal the page indexes
 * switch a stacked widget, one page edits the merchant's keyword and description texts, and three
 * list pages show search engines, banner programs and counter services. Each list page is
 * described by a TListView record that Fill loads from TdmMarketing and ShowSelected mirrors into
 * its link and description labels; links carry only a placeholder href, and the real address is
 * looked up by row. The memos are loaded from the merchant at start and written back by
 * StoreMemos, which done runs on every way out. The TdmMarketing object is made inside
 * TMessenger::Run; if that fails it stays null, the lists stay empty and adding or deleting
 * counters does nothing.
 */
#include "TfrmMarketing.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TServerWindows.h"
#include "TfrmCounter.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Colours shared by the drawn pictures.
const QColor Paper(0xF3, 0xEE, 0xE2);
const QColor Ink(0x3A, 0x3A, 0x44);
const QColor Blue(0x2F, 0x6D, 0xB5);
const QColor Amber(0xE8, 0xA3, 0x2E);
const QColor Leaf(0x4E, 0x9A, 0x5B);

// The picture buttons' pictures, drawn on a 16-unit square.
QIcon Drawn(const std::function<void(QPainter&, qreal)>& draw)
{
    // With size 40, u is 2.5, so the paper square runs from 1.25 to 38.75 pixels with corners of
    // radius 7.5; 40 also matches the icon size the picture buttons use.
    const int size = 40;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    // No pen, so the background has no outline; the drawing callback starts with this pen and the
    // Paper brush and sets its own as needed.
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
    draw(p, u);
    return QIcon(pixmap);
}

QIcon KeywordsPicture()
{
    return Drawn([](QPainter& p, qreal u) {
        // A label tag with its hole.
        QPainterPath tag;
        tag.moveTo(3 * u, 5 * u);
        tag.lineTo(9 * u, 5 * u);
        tag.lineTo(13 * u, 8 * u);
        tag.lineTo(9 * u, 11 * u);
        tag.lineTo(3 * u, 11 * u);
        tag.closeSubpath();
        p.setBrush(Amber);
        p.drawPath(tag);
        p.setBrush(Paper);
        // A paper-coloured dot over the amber tag reads as the hole.
        p.drawEllipse(QPointF(10 * u, 8 * u), 0.9 * u, 0.9 * u);
        p.setPen(QPen(Ink, 0.7 * u));
        p.drawLine(QPointF(4.5 * u, 7 * u), QPointF(7.5 * u, 7 * u));
        p.drawLine(QPointF(4.5 * u, 9 * u), QPointF(7 * u, 9 * u));
    });
}

QIcon SearchEnginesPicture()
{
    return Drawn([](QPainter& p, qreal u) {
        // A magnifying glass.
        p.setPen(QPen(Blue, 1.4 * u));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(6.5 * u, 6.5 * u), 3.5 * u, 3.5 * u);
        p.setPen(QPen(Ink, 2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.2 * u, 9.2 * u), QPointF(13 * u, 13 * u));
    });
}

QIcon BannerPicture()
{
    return Drawn([](QPainter& p, qreal u) {
        // A page with a banner across its top.
        p.setPen(QPen(Ink, 0.6 * u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5 * u, 3 * u, 11 * u, 10 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(Leaf);
        p.drawRect(QRectF(3.5 * u, 4 * u, 9 * u, 3 * u));
        p.setBrush(Amber);
        p.drawEllipse(QPointF(5 * u, 5.5 * u), 0.9 * u, 0.9 * u);
        p.setPen(QPen(Ink.lighter(160), 0.6 * u));
        for (qreal y : {9.0, 10.5, 12.0})
            p.drawLine(QPointF(4 * u, y * u), QPointF(12 * u, y * u));
    });
}

QIcon CounterPicture()
{
    return Drawn([](QPainter& p, qreal u) {
        // Three digit wheels and a rising line.
        p.setBrush(Ink);
        // Each wheel is 3.2 units wide and starts 3.8 units after the previous one, leaving a
        // 0.6-unit gap; the digits below reuse the same rectangles.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF((2.5 + i * 3.8) * u, 8.5 * u, 3.2 * u, 4.5 * u), 0.6 * u, 0.6 * u);
        p.setPen(Qt::white);
        QFont font = p.font();
        // At u = 2.5 this is 9 pixels.
        font.setPixelSize(int(3.6 * u));
        font.setBold(true);
        p.setFont(font);
        const char* digits = "042";
        for (int i = 0; i < 3; ++i)
            p.drawText(QRectF((2.5 + i * 3.8) * u, 8.5 * u, 3.2 * u, 4.5 * u), Qt::AlignCenter, QString(QChar(digits[i])));
        p.setPen(QPen(Blue, 1 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(3 * u, 6.5 * u), QPointF(6 * u, 4.5 * u), QPointF(9 * u, 5.5 * u), QPointF(13 * u, 2.5 * u)});
    });
}

QLabel* LinkLabel(QWidget* parent, const char* name)
{
    auto* label = Named<QLabel>(parent, name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt does not open the links itself; activation emits linkActivated, which the dialog handles,
    // since the hrefs written into these labels are placeholders.
    label->setOpenExternalLinks(false);
    return label;
}

QLabel* DescriptionLabel(QWidget* parent, const char* name)
{
    auto* label = Named<QLabel>(parent, name);
    // Plain text, so markup in a description shows as written; the minimum height keeps room for a
    // few lines.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumHeight(60);
    return label;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name)
{
    auto* memo = Named<QPlainTextEdit>(parent, name);
    // Tab moves to the next control instead of typing a tab character.
    memo->setTabChangesFocus(true);
    return memo;
}

} // namespace

TfrmMarketing::TfrmMarketing(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmMarketing"));
    setSizeGripEnabled(true);

    auto pictureButton = [this](const char* name, const QIcon& icon) {
        auto* b = Named<QToolButton>(this, name);
        b->setIcon(icon);
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setMinimumWidth(110);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return b;
    };
    btnKeywords = pictureButton("btnKeywords", KeywordsPicture());
    btnSearchEngines = pictureButton("btnSearchEngines", SearchEnginesPicture());
    btnBanner = pictureButton("btnBanner", BannerPicture());
    btnCounter = pictureButton("btnCounter", CounterPicture());
    // Exclusive, so one picture button is checked at a time; the IDs are the PageIndex values,
    // which idClicked passes straight to SetPage.
    auto* pictures = new QButtonGroup(this);
    pictures->setExclusive(true);
    pictures->addButton(btnKeywords, KeywordsPage);
    pictures->addButton(btnSearchEngines, SearchEnginesPage);
    pictures->addButton(btnBanner, BannerPage);
    pictures->addButton(btnCounter, CounterPage);
    connect(pictures, &QButtonGroup::idClicked, this, &TfrmMarketing::SetPage);

    nbPages = Named<QStackedWidget>(this, "nbPages");

    tsKeywords = Named<QWidget>(nbPages, "tsKeywords");
    lblKeywords = Named<QLabel>(tsKeywords, "lblKeywords");
    memKeywords = Memo(tsKeywords, "memKeywords");
    lblBriefDesc = Named<QLabel>(tsKeywords, "lblBriefDesc");
    memBriefDesc = Memo(tsKeywords, "memBriefDesc");
    lblKeywords->setBuddy(memKeywords);
    lblBriefDesc->setBuddy(memBriefDesc);
    auto* keywordsLayout = new QVBoxLayout(tsKeywords);
    keywordsLayout->addWidget(lblKeywords);
    keywordsLayout->addWidget(memKeywords, 1);
    keywordsLayout->addWidget(lblBriefDesc);
    keywordsLayout->addWidget(memBriefDesc, 1);
    // Pages go into the stack in PageIndex order, so a page's stack index equals its enum value.
    nbPages->addWidget(tsKeywords);

    // A list page: the names on the left, the chosen one's link and
    // description beside them, and what else the page holds below.
    auto listPage = [this](QWidget* page, QListWidget* names, QLabel* link, QLabel* description) {
        // The names take two fifths of the width and the link with its description three fifths;
        // the returned page layout lets each caller append its own rows below.
        auto* side = new QVBoxLayout;
        side->addWidget(link);
        side->addWidget(description, 1);
        auto* top = new QHBoxLayout;
        top->addWidget(names, 2);
        top->addLayout(side, 3);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(top, 1);
        return layout;
    };

    tsSearchEngines = Named<QWidget>(nbPages, "tsSearchEngines");
    lstSearchEngines = Named<QListWidget>(tsSearchEngines, "lstSearchEngines");
    lblEngineURL = LinkLabel(tsSearchEngines, "lblEngineURL");
    lblEngineDescription = DescriptionLabel(tsSearchEngines, "lblEngineDescription");
    lblSubmitLink = LinkLabel(tsSearchEngines, "lblSubmitLink");
    btnAutoSubmit = Named<QPushButton>(tsSearchEngines, "btnAutoSubmit");
    // Not auto-default, so it never becomes the dialog's default button on getting focus.
    btnAutoSubmit->setAutoDefault(false);
    {
        QVBoxLayout* layout = listPage(tsSearchEngines, lstSearchEngines, lblEngineURL, lblEngineDescription);
        auto* submit = new QHBoxLayout;
        submit->addWidget(lblSubmitLink, 1);
        submit->addWidget(btnAutoSubmit);
        layout->addLayout(submit);
    }
    nbPages->addWidget(tsSearchEngines);

    tsBanner = Named<QWidget>(nbPages, "tsBanner");
    lstBanners = Named<QListWidget>(tsBanner, "lstBanners");
    lblBannerURL = LinkLabel(tsBanner, "lblBannerURL");
    lblBannerDescription = DescriptionLabel(tsBanner, "lblBannerDescription");
    lblBannerText = Named<QLabel>(tsBanner, "lblBannerText");
    memBannerText = Memo(tsBanner, "memBannerText");
    lblBannerText->setBuddy(memBannerText);
    {
        QVBoxLayout* layout = listPage(tsBanner, lstBanners, lblBannerURL, lblBannerDescription);
        layout->addWidget(lblBannerText);
        layout->addWidget(memBannerText, 1);
    }
    nbPages->addWidget(tsBanner);

    tsCounter = Named<QWidget>(nbPages, "tsCounter");
    lstCounters = Named<QListWidget>(tsCounter, "lstCounters");
    lblCounterURL = LinkLabel(tsCounter, "lblCounterURL");
    lblCounterDescription = DescriptionLabel(tsCounter, "lblCounterDescription");
    lblCounterText = Named<QLabel>(tsCounter, "lblCounterText");
    memCounterText = Memo(tsCounter, "memCounterText");
    lblCounterText->setBuddy(memCounterText);
    btnAddSite = Named<QPushButton>(tsCounter, "btnAddSite");
    btnDeleteSite = Named<QPushButton>(tsCounter, "btnDeleteSite");
    btnAddSite->setAutoDefault(false);
    btnDeleteSite->setAutoDefault(false);
    {
        QVBoxLayout* layout = listPage(tsCounter, lstCounters, lblCounterURL, lblCounterDescription);
        auto* edit = new QHBoxLayout;
        edit->addWidget(btnAddSite);
        edit->addWidget(btnDeleteSite);
        edit->addStretch();
        layout->addLayout(edit);
        layout->addWidget(lblCounterText);
        layout->addWidget(memCounterText, 1);
    }
    nbPages->addWidget(tsCounter);

    btnClose = Named<QPushButton>(this, "btnClose");
    btnClose->setAutoDefault(false);
    // Close goes through accept and so through done, which stores the memos first.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* side = new QVBoxLayout;
    for (QToolButton* b : {btnKeywords, btnSearchEngines, btnBanner, btnCounter})
        side->addWidget(b);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(nbPages, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(foot);
    resize(760, 520);

    // Each record holds its list kind and widgets with empty entries; Fill loads the entries
    // later.
    m_engines = {TMarketingList::SearchEngines, lstSearchEngines, lblEngineURL, lblEngineDescription, {}};
    m_banners = {TMarketingList::BannerPrograms, lstBanners, lblBannerURL, lblBannerDescription, {}};
    m_counters = {TMarketingList::Counters, lstCounters, lblCounterURL, lblCounterDescription, {}};
    for (TListView* view : {&m_engines, &m_banners, &m_counters}) {
        // The lambdas keep pointers to these three members, which live as long as the dialog.
        connect(view->names, &QListWidget::currentRowChanged, this, [this, view] { ShowSelected(*view); });
        connect(view->link, &QLabel::linkActivated, this, [this, view] {
            // The href is ignored; the current row picks the entry, and a row outside entries
            // opens nothing.
            const int row = view->names->currentRow();
            if (row >= 0 && row < view->entries.size())
                OpenAddress(view->entries.at(row).url);
        });
    }
    connect(lblSubmitLink, &QLabel::linkActivated, this, &TfrmMarketing::lblSubmitLinkClick);
    connect(btnAutoSubmit, &QPushButton::clicked, this, &TfrmMarketing::btnAutoSubmitClick);
    connect(btnAddSite, &QPushButton::clicked, this, &TfrmMarketing::btnAddSiteClick);
    connect(btnDeleteSite, &QPushButton::clicked, this, &TfrmMarketing::btnDeleteSiteClick);

    Caption(m_captions, this, 5970);
    Caption(m_captions, btnKeywords, 5971);
    Caption(m_captions, btnSearchEngines, 5972);
    Caption(m_captions, btnBanner, 5973);
    Caption(m_captions, btnCounter, 5974);
    Caption(m_captions, lblKeywords, 5975);
    Caption(m_captions, lblBriefDesc, 5976);
    Caption(m_captions, btnAutoSubmit, 5978);
    Caption(m_captions, lblBannerText, 5979);
    Caption(m_captions, lblCounterText, 5980);
    Caption(m_captions, btnAddSite, 5981);
    Caption(m_captions, btnDeleteSite, 5982);
    Caption(m_captions, btnClose, 205);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();

    TApp& app = TApp::Instance();
    // The add and delete buttons for counter sites are hidden unless the settings enable counter
    // editing.
    const bool editable = TdmMarketing::CounterEditingEnabled(app.Settings());
    btnAddSite->setVisible(editable);
    btnDeleteSite->setVisible(editable);
    // Fill needs m_marketing, so it runs in the same step, only after the object was made.
    TMessenger::Run([this, &app] {
        m_marketing = std::make_unique<TdmMarketing>(*app.CommonDatabase());
        for (TListView* view : {&m_engines, &m_banners, &m_counters})
            Fill(*view);
    });
    // Loads all four memos and marks them unchanged, so closing without edits stores nothing.
    LoadMemos(false);
    SetPage(KeywordsPage);
}

TfrmMarketing::~TfrmMarketing() = default;

void TfrmMarketing::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // Set here rather than through Caption because the translated text sits inside a link;
    // escaping keeps its characters out of the markup.
    lblSubmitLink->setText(QStringLiteral("<a href=\"submit\">") + LangStr(5977).toHtmlEscaped() + QStringLiteral("</a>"));
}

void TfrmMarketing::SetPage(int page)
{
    // Out-of-range values are clamped, e.g. 7 becomes CounterPage and -2 KeywordsPage, so at()
    // below stays in range.
    page = std::clamp(page, int(KeywordsPage), int(CounterPage));
    nbPages->setCurrentIndex(page);
    const QList<QToolButton*> buttons{btnKeywords, btnSearchEngines, btnBanner, btnCounter};
    // Checks the matching picture button, so a call from outside keeps the buttons in step with
    // the page.
    buttons.at(page)->setChecked(true);
}

int TfrmMarketing::Page() const
{
    return nbPages->currentIndex();
}

void TfrmMarketing::Fill(TListView& view, qint64 selectRow)
{
    // Without a TdmMarketing the list is emptied.
    view.entries = m_marketing ? m_marketing->Entries(view.list) : QList<TMarketingEntry>();
    // Signals are blocked while the list is rebuilt, so no currentRowChanged reaches ShowSelected;
    // it is called by hand at the end instead.
    const QSignalBlocker blocker(view.names);
    view.names->clear();
    // Defaults to the first row, or -1 for an empty list; an entry whose rowId equals selectRow
    // overrides it. With entries whose rowIds are 3, 17 and 25 and selectRow 17, index 1 is
    // selected.
    int selected = view.entries.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < view.entries.size(); ++i) {
        view.names->addItem(view.entries.at(i).name);
        if (view.entries.at(i).rowId == selectRow)
            selected = int(i);
    }
    view.names->setCurrentRow(selected);
    ShowSelected(view);
}

void TfrmMarketing::ShowSelected(TListView& view)
{
    // Two entries may share a name; each shows its own row.
    const int row = view.names->currentRow();
    // Without a valid row both labels are cleared and, on the counter page, deleting is disabled.
    if (row < 0 || row >= view.entries.size()) {
        view.link->clear();
        view.description->clear();
        if (&view == &m_counters)
            btnDeleteSite->setEnabled(false);
        return;
    }
    const TMarketingEntry& entry = view.entries.at(row);
    // The href is a fixed placeholder; the address shows as escaped text, and the tooltip holds it
    // in full.
    view.link->setText(QStringLiteral("<a href=\"entry\">") + entry.url.toHtmlEscaped() + QStringLiteral("</a>"));
    view.link->setToolTip(entry.url);
    view.description->setText(entry.description);
    if (&view == &m_counters)
        btnDeleteSite->setEnabled(true);
}

void TfrmMarketing::OpenAddress(const QString& address)
{
    // The stored text is turned into a URL first; an invalid result shows a warning and opens
    // nothing.
    const QUrl url = TdmMarketing::WebAddress(address);
    if (!url.isValid()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5987));
        return;
    }
    QDesktopServices::openUrl(url);
}

void TfrmMarketing::lblSubmitLinkClick()
{
    // The submission page comes from the settings; an invalid one shows the same warning as a
    // missing server.
    const QUrl page = TdmMarketing::SubmissionPage(TApp::Instance().Settings());
    if (!page.isValid()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5988));
        return;
    }
    QDesktopServices::openUrl(page);
}

void TfrmMarketing::btnAutoSubmitClick()
{
    TMessenger::Run([this] {
        // Without a server there is nobody to log in to.
        if (TApp::Instance().ReadSetting(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed().isEmpty()) {
            TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5988));
            return;
        }
        bool missing = false;
        {
            TRef<TMerchant> merchant = TApp::Instance().Merchant();
            // A blank contact name, email address or web page counts as missing. The merchant
            // reference is dropped at the end of this block, before the settings window opens.
            missing = merchant->ContactName().trimmed().isEmpty() || merchant->EmailAddress().trimmed().isEmpty()
                || merchant->WebPage().trimmed().isEmpty();
        }
        if (missing) {
            // Declining stops without submitting; accepting opens the merchant settings window and
            // then goes on to submission.
            if (!TMessenger::Current().Confirm(LangStr(896)))
                return;
            TCommandRegistry::Instance().OpenFeature(QLatin1StringView(WindowNames::MerchantSettings), this, 0);
            // What the settings window saved shows here, unless it was changed here too.
            LoadMemos(true);
        }
        TServerWindows::SubmitSiteToSearchSites(this);
    });
}

void TfrmMarketing::btnAddSiteClick()
{
    if (!m_marketing)
        return;
    // The new entry comes from TfrmCounter; Cancel adds nothing.
    TfrmCounter dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TMessenger::Run([this, &dialog] {
        // AddCounter returns the new entry's row ID, which Fill then selects.
        const qint64 row = m_marketing->AddCounter(dialog.Entry());
        Fill(m_counters, row);
    });
}

void TfrmMarketing::btnDeleteSiteClick()
{
    const int row = lstCounters->currentRow();
    // The row is checked against entries, not just the widget, because it indexes entries.
    if (!m_marketing || row < 0 || row >= m_counters.entries.size())
        return;
    TMessenger::Run([this, row] {
        m_marketing->DeleteCounter(m_counters.entries.at(row).rowId);
        Fill(m_counters);
        // Keeps the selection at the same position or on the last remaining entry: deleting index
        // 2 of 3 leaves 2 entries and selects min(2, 1) = 1, while deleting the only entry gives
        // min(0, -1) = -1, no selection. Unlike in Fill, signals are not blocked here, so a change
        // of row reaches ShowSelected.
        lstCounters->setCurrentRow(std::min(row, lstCounters->count() - 1));
    });
}

void TfrmMarketing::LoadMemos(bool onlyUnchanged)
{
    TMessenger::Run([this, onlyUnchanged] {
        TRef<TMerchant> merchant = TApp::Instance().Merchant();
        const QList<QPair<QPlainTextEdit*, QString>> memos{
            {memKeywords, merchant->KeywordsMetaTags()},
            {memBriefDesc, merchant->BriefDescription()},
            {memBannerText, merchant->BannerText()},
            {memCounterText, merchant->CounterText()},
        };
        for (const auto& [memo, text] : memos) {
            // With onlyUnchanged set, a memo the merchant has edited keeps its text.
            if (onlyUnchanged && memo->document()->isModified())
                continue;
            memo->setPlainText(text);
            // Text loaded from the merchant counts as unchanged, so StoreMemos writes back only
            // real edits.
            memo->document()->setModified(false);
        }
    });
}

bool TfrmMarketing::StoreMemos()
{
    // Only what was changed here: the merchant settings window, opened from
    // Auto Submit, may have saved the same texts meanwhile.
    if (!memKeywords->document()->isModified() && !memBriefDesc->document()->isModified()
        && !memBannerText->document()->isModified() && !memCounterText->document()->isModified())
        return true;
    // Returns Run's result, so a failed save returns false and done keeps the window open.
    return TMessenger::Run([this] {
        TRef<TMerchant> merchant = TApp::Instance().Merchant();
        if (memKeywords->document()->isModified())
            merchant->SetKeywordsMetaTags(memKeywords->toPlainText());
        if (memBriefDesc->document()->isModified())
            merchant->SetBriefDescription(memBriefDesc->toPlainText());
        if (memBannerText->document()->isModified())
            merchant->SetBannerText(memBannerText->toPlainText());
        if (memCounterText->document()->isModified())
            merchant->SetCounterText(memCounterText->toPlainText());
        // One save after all the setters, covering every changed text at once.
        merchant->Save();
        // Clearing the flags means a later done does not save the same edits again.
        for (QPlainTextEdit* memo : {memKeywords, memBriefDesc, memBannerText, memCounterText})
            memo->document()->setModified(false);
    });
}

void TfrmMarketing::done(int result)
{
    // A refused save keeps the window open with the texts in it.
    if (!StoreMemos())
        return;
    // Reached only after a successful store or when nothing changed; accept, reject, Close and
    // Escape all come through here.
    QDialog::done(result);
}
