#pragma once

#include "TThemeEditing.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;
class QTabBar;
class QVBoxLayout;
class QWebEngineView;
class TTheme;
class TThemeLayout;
class TdmSiteProducer;

// A colour button of the theme editor: clicked, dragged onto another, or
// given the browser's default colour from its menu.
class TColourButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TColourButton(QWidget* parent = nullptr);
    // Invalid for the browser's default (the plain face).
    QColor colour;
    int position = 0;
    void ShowColour(const QColor& c);

signals:
    void pressed(TColourButton* button);
    void dropped(TColourButton* source, TColourButton* target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint m_pressedAt;
};

// The theme editor: the first layout of a theme recoloured by clicking the
// colours found in its pages and style tables, its product styles, buttons,
// picture borders and link colours, and the shop's logo. Colour changes are
// written at once into the theme's working copies; the layout's choices are
// written to its settings.ini on closing, which every way of closing does.
class TfrmEditTheme : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditTheme(const QString& themeFolder, QWidget* parent = nullptr);
    ~TfrmEditTheme() override;

    // Shows the editor for the theme on the tab last used; true when the
    // layout's settings were written (the theme must be read again).
    static bool Edit(QWidget* owner, const QString& themeFolder, const QString& caption);

    void SetPage(int tab);

    QTabBar* tcThemePages = nullptr;
    QScrollArea* sbColours = nullptr;
    QPushButton* btnLinks = nullptr;
    QPushButton* btnActiveLInks = nullptr;
    QPushButton* btnVisitedLinks = nullptr;
    QPushButton* btnStyleDefault = nullptr;
    QWidget* pnlStyles = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstStyles = nullptr;
    QListWidget* lstDetailedStyles = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* lstBuyBtns = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* lstInfoBtns = nullptr;
    QLabel* RzLabel2 = nullptr;
    QListWidget* lbBorders = nullptr;
    QCheckBox* chkShowQty = nullptr;
    QCheckBox* chkShowIntPrice = nullptr;
    QWebEngineView* wbPreview = nullptr;
    QWidget* pnlLogo = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuBrowserDefault = nullptr;

    // The state the colour buttons edit.
    QString EditedFile;
    QString EditedText;
    QStringList ColourList;
    QString BriefStyleName;
    QString DetailedStyleName;
    TColourButton* PressedButton = nullptr;

    // The colour buttons shown, in order.
    QList<TColourButton*> ColourButtons() const;
    QColor LinkColour(int which) const { return m_links[which]; }
    // The page the preview last loaded.
    const QString& PreviewFile() const { return m_previewFile; }
    // The colours offered among the colour dialog's own.
    const QList<QColor>& OfferedColours() const { return m_offered; }

    void Preview();
    void ColourButtonClick(TColourButton* button);
    void ColourDropped(TColourButton* source, TColourButton* target);
    void mnuBrowserDefaultClick();
    void btnStyleDefaultClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    // Esc takes the path of BitBtn1: the window has no cancel.
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void FillLists();
    void BuildColourButtons();
    void ReplaceAndPreview(TColourButton* button, const QString& value);
    void ChooseLinkColour(int which, QPushButton* button);
    void SetMerchantField(const char* column, const QVariant& value);
    void OfferColours(const QList<TColourEntry>& entries);
    std::optional<QColor> AskColour(const QColor& start);
    void LoadPreview(const QString& file);

    std::unique_ptr<TTheme> m_theme;
    std::unique_ptr<TThemeEditing> m_editing;
    std::unique_ptr<TdmSiteProducer> m_producer;
    QString m_openError;
    TThemeLayout* m_layout = nullptr;
    TThemeEditing::TEditedFile m_edited;
    QVBoxLayout* m_colourLayout = nullptr;
    QWidget* m_colourPanel = nullptr;
    QColor m_links[3];
    QList<QColor> m_offered;
    QString m_previewFile;
    bool m_loading = false;
    bool m_closed = false;
    bool m_placed = false;
};
