#pragma once

#include "TExtraPages.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWebEngineView;
class TFormResourceManager;
class TTheme;
class TfraSiteUpload;

// "Web Pages and Site Generation": the extra pages of the website (their
// order, home page, navigation bar and line breaks, each page edited in the
// merchant's HTML editor), the theme and cart the site is built with, the
// build itself, and the upload of the built site.
class TfrmSiteGeneration : public QDialog
{
    Q_OBJECT

public:
    enum Page { WebPages = 0, Generate = 1, Upload = 2 };

    explicit TfrmSiteGeneration(QWidget* parent = nullptr);
    ~TfrmSiteGeneration() override;

    void ShowPage(int page);
    int CurrentPage() const;
    // The folder the site is built into (the website's own, as quorvis-cli builds it).
    QString OutputFolder() const;
    const TTheme* Theme() const { return m_theme.get(); }

    // Opens the built home page of a standard-cart site; the system's browser unless replaced (tests).
    static std::function<void(const QUrl&)>& OpenBrowser();
    // The theme editor, when one is installed: shows it for the theme with
    // the caption given; true when closed with OK (the theme is read again).
    static std::function<bool(QWidget* owner, const QString& themeFolder, const QString& caption)>& ThemeEditor();

    // The page buttons at the top.
    QToolButton* btnWebPages = nullptr;
    QToolButton* btnGeneratePage = nullptr;
    QToolButton* btnUploadPage = nullptr;
    QLabel* lblPageTitle = nullptr;
    QStackedWidget* PageControl1 = nullptr;

    // Web pages
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QListWidget* lstPages = nullptr;
    QMenu* mnuPages = nullptr;
    QAction* mnuLineBreak = nullptr;
    QPushButton* btnNewPage = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnRemovePage = nullptr;
    QPushButton* btnSetAsMain = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QWidget* pnlPage = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    QLabel* lblPageLink = nullptr;

    // Generate
    QGroupBox* gbSiteGeneration = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* lbThemes = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* imLayoutPreview = nullptr;
    QPushButton* btnLayoutDetails = nullptr;
    QGroupBox* grpCart = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* rdoSTD = nullptr;
    QRadioButton* rdoASP = nullptr;
    QPlainTextEdit* edCartDescription = nullptr;
    QLabel* RzLabel15 = nullptr;
    QCheckBox* chkDetailPages = nullptr;
    QCheckBox* chkCreateSearch = nullptr;
    QCheckBox* cbNavImages = nullptr;
    QLabel* RzLabel18 = nullptr;
    QSpinBox* edProductsPerPage = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnViewBuiltFiles = nullptr;

    // Upload
    TfraSiteUpload* fraSiteUpload = nullptr;

    // Footer
    QPushButton* btnUseEditor = nullptr;
    QPushButton* btnClose1 = nullptr;

    // The page commands, as their buttons run them.
    void btnNewPageClick();
    void btnRenameClick();
    void btnRemovePageClick();
    void btnSetAsMainClick();
    void btnMoveClick(bool down);
    void btnUseEditorClick();
    void mnuLineBreakClick();
    void lbThemesClick();
    void btnGenerateClick();
    // The PageID of the selected entry; 0 when none.
    qint64 SelectedPageID() const;

private:
    void FormResourceManagerResourceChange();
    void BuildWebPagesPage(QWidget* page);
    void BuildGeneratePage(QWidget* page);
    void LoadPageTree(qint64 select = 0);
    void lstPagesChange();
    void lstPagesItemChanged(QListWidgetItem* item);
    void ShowSelectedPage();
    void RestoreSettings();
    void SaveSettings();
    void CartChanged();
    void RefreshViewBuiltFiles();
    void SetMerchantFlag(const char* column, bool on);

    std::unique_ptr<TExtraPages> m_pages;
    QList<TExtraPage> m_shown;
    std::unique_ptr<TTheme> m_theme;
    QString m_themesFolder;
    QButtonGroup* m_pageButtons = nullptr;
    bool m_loading = false;
    TFormResourceManager* FormResourceManager = nullptr;
};
