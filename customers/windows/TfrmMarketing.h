#pragma once

#include "TWindowKit.h"
#include "TdmMarketing.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The marketing window: the meta keywords and brief description of the
// pages, the search engines with the secure server's submission, the banner
// programs and the counter services, each with the snippet the pages carry.
// Four pages without tabs, chosen by the picture buttons on the left.
class TfrmMarketing : public QDialog
{
    Q_OBJECT

public:
    enum PageIndex { KeywordsPage, SearchEnginesPage, BannerPage, CounterPage };

    explicit TfrmMarketing(QWidget* parent);
    ~TfrmMarketing() override;

    void SetPage(int page);
    int Page() const;

    QToolButton* btnKeywords = nullptr;
    QToolButton* btnSearchEngines = nullptr;
    QToolButton* btnBanner = nullptr;
    QToolButton* btnCounter = nullptr;
    QStackedWidget* nbPages = nullptr;
    QWidget* tsKeywords = nullptr;
    QWidget* tsSearchEngines = nullptr;
    QWidget* tsBanner = nullptr;
    QWidget* tsCounter = nullptr;

    QLabel* lblKeywords = nullptr;
    QPlainTextEdit* memKeywords = nullptr;
    QLabel* lblBriefDesc = nullptr;
    QPlainTextEdit* memBriefDesc = nullptr;

    QListWidget* lstSearchEngines = nullptr;
    QLabel* lblEngineURL = nullptr;
    QLabel* lblEngineDescription = nullptr;
    QLabel* lblSubmitLink = nullptr;
    QPushButton* btnAutoSubmit = nullptr;

    QListWidget* lstBanners = nullptr;
    QLabel* lblBannerURL = nullptr;
    QLabel* lblBannerDescription = nullptr;
    QLabel* lblBannerText = nullptr;
    QPlainTextEdit* memBannerText = nullptr;

    QListWidget* lstCounters = nullptr;
    QLabel* lblCounterURL = nullptr;
    QLabel* lblCounterDescription = nullptr;
    QLabel* lblCounterText = nullptr;
    QPlainTextEdit* memCounterText = nullptr;
    QPushButton* btnAddSite = nullptr;
    QPushButton* btnDeleteSite = nullptr;

    QPushButton* btnClose = nullptr;

public slots:
    // Every way out of the window stores the merchant's edits first.
    void done(int result) override;

private:
    struct TListView
    {
        TMarketingList list;
        QListWidget* names;
        QLabel* link;
        QLabel* description;
        QList<TMarketingEntry> entries;
    };

    void FormResourceManagerResourceChange();
    void Fill(TListView& view, qint64 selectRow = -1);
    void ShowSelected(TListView& view);
    void OpenAddress(const QString& address);
    void lblSubmitLinkClick();
    void btnAutoSubmitClick();
    void btnAddSiteClick();
    void btnDeleteSiteClick();
    // The merchant's texts, into the memos the merchant has not changed here.
    void LoadMemos(bool onlyUnchanged);
    bool StoreMemos();

    TCaptionTable m_captions;
    std::unique_ptr<TdmMarketing> m_marketing;
    TListView m_engines;
    TListView m_banners;
    TListView m_counters;
};
