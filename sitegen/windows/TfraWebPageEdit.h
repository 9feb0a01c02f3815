#pragma once

#include <functional>

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QButtonGroup;
class QColor;
class QComboBox;
class QTabBar;
class QToolBar;
class QToolButton;
class QWebEngineView;
class TFormResourceManager;
class TSelectHTMLEditor;

// The HTML editing frame: a browser in editing mode under a formatting tool
// bar, holding one text, or two on two tabs. The catalogue, checkout and
// e-mail windows embed it: they set the texts, show the frame and read the
// texts back when they save. Reading a text back makes the references into
// BaseFolder relative and copies the pictures it shows into BaseFolder's
// "images" folder.
//
// The browser engine answers asynchronously; the frame's calls wait for it
// (a local event loop, at most a few seconds), so that a host reads and
// writes texts as plain calls.
class TfraWebPageEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TfraWebPageEdit(QWidget* parent = nullptr);
    ~TfraWebPageEdit() override;

    // The folder the texts' relative references resolve against (the
    // category and product dialogs set the store folder + "html/").
    QString BaseFolder;
    // Free for the host (the product dialog keeps its product's ID here).
    QString OwnerKey;

    void SetFirstText(const QString& html);
    void SetSecondText(const QString& html);
    // A text as it is to be stored. A text the merchant has not changed
    // comes back as it was given (references localised only); an edited one
    // is the body the browser holds.
    QString GetFirstText();
    QString GetSecondText();
    void SetDesignMode(bool on);
    // The inner HTML of the element "odiv" (the checkout's cart text);
    // nothing while the browser is not ready or the page has no "odiv", so
    // that a caller keeps what it had rather than an empty text.
    std::optional<QString> GetDivContent();
    // Hands the shown text to the merchant's HTML editor; true when the
    // editing was confirmed and the text taken back.
    bool EditExternally(QWidget* dialogParent = nullptr);

    // Writes the text of the selected tab into the browser.
    void TabControl1Change();
    // Refreshes the tool bar from the browser's command states.
    void WebBrowser1CommandStateChange();
    // Told after each refresh, so that a window embedding the frame can answer
    // the browser's command-state changes too.
    std::function<void()> onCommandStateChange;

    // Runs a formatting command of the document ("bold", "foreColor" ...) on
    // the selection, or at the end of the text when nothing is selected.
    bool ExecCommand(const QString& command, const QVariant& value = QVariant());
    void InsertLink(const QString& address);
    // A local file or a web address.
    void InsertImage(const QString& fileOrAddress);
    void SetForeColour(const QColor& colour);
    void SetBackColour(const QColor& colour);

    // Waits until the browser shows the text last written; false after the timeout.
    bool WaitUntilReady(int timeoutMs = 10000);
    // Runs a script on the document and waits for its value.
    QVariant RunScript(const QString& script, int timeoutMs = 10000);

    QTabBar* TabControl1 = nullptr;
    QToolBar* tlb_Format = nullptr;
    QComboBox* cmbStyles = nullptr;
    QComboBox* cboFontName = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QToolButton* btnBold = nullptr;
    QToolButton* btnItalic = nullptr;
    QToolButton* btnUnderline = nullptr;
    QToolButton* btnAlignLeft = nullptr;
    QToolButton* btnAlignCenter = nullptr;
    QToolButton* btnAlignRight = nullptr;
    QToolButton* btnNumberedList = nullptr;
    QToolButton* btnBulletedList = nullptr;
    QToolButton* btnIndentLeft = nullptr;
    QToolButton* btnIndentRight = nullptr;
    QToolButton* btnBGColor = nullptr;
    QToolButton* btnFGColor = nullptr;
    QToolBar* tlb_Edit = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* btnCut = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnInsertLink = nullptr;
    QToolButton* btnInsertImage = nullptr;
    QToolButton* btnUndo = nullptr;
    QToolButton* btnRedo = nullptr;
    QToolButton* btnShowDetails = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    TSelectHTMLEditor* SelectHTMLEditor = nullptr;

signals:
    // The browser shows a newly written text and can be edited.
    void Ready();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    QToolButton* AddButton(QToolBar* bar, const char* name, const QString& glyph, bool checkable);
    void WriteText(int tab);
    int ShownTab() const;
    // The body the browser holds, or `given` when the merchant changed nothing.
    QString CurrentBody(const QString& given);
    QString ReadText(int tab);
    void TabControl1Changing();
    void LoadFinished(bool ok);
    void ChooseColour(bool foreground);
    void btnInsertLinkClick();
    void btnInsertImageClick();
    void btnFindClick();
    void Print(bool preview);

    QString m_texts[2];
    int m_shownTab = -1;
    bool m_ready = false;
    QString m_loadedBody;
    QButtonGroup* m_alignment = nullptr;
    bool m_refreshing = false;
    TFormResourceManager* FormResourceManager = nullptr;
    // Expires as the frame starts to go. The browser answers the scripts
    // still waiting when its page is destroyed, which happens after this
    // frame's own part is gone but before a QPointer to it is cleared.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
