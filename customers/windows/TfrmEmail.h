#pragma once

#include "TEmailComposition.h"
#include "TWindowKit.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class TEmailTemplate;
class TfraWebPageEdit;

// The e-mail composer: one message to each recipient (a customer, or every
// member of a customer group), the same subject and HTML body for all, the
// body written in the HTML editing frame. It is a window of its own beside
// its owner, shown modally or left open.
class TfrmEmail : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEmail(QWidget* parent = nullptr);
    ~TfrmEmail() override;

    // A composer addressed to these customers (their IDs) and groups (minus
    // their IDs), with the template's subject and body when one is given.
    // Modal, it returns when the composer has closed (nullptr); otherwise the
    // open composer, which destroys itself when closed. Recipients that
    // cannot be added (an address that fails the check) are reported and
    // left out.
    static TfrmEmail* Open(QWidget* owner, const QList<qint64>& recipients, quint32 templateId = 0, bool modal = true);

    // Raises language string 1308 for a customer whose address fails the check.
    void AddCustomer(TCustomer& customer);
    void AddGroup(TCustomerGroup& group);
    void SetSubject(const QString& subject);
    // A whole document or a body alone.
    void SetBodyHtml(const QString& html);
    void UseTemplate(TEmailTemplate& emailTemplate);
    QString Subject() const;
    // The body as written in the editing frame (a body the merchant did not
    // touch comes back as it was given).
    QString BodyHtml();
    const QList<TRecipient>& Recipients() const { return m_composition.Rows(); }
    bool IsSent() const { return m_sent; }

    // Sends to every recipient and closes; the template editor only closes.
    // False when nothing was sent or something stopped it.
    virtual bool Send();
    // Opens the recipient picker and adds what is picked.
    void ChooseRecipient();
    void RemoveSelectedRecipient();

    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSend = nullptr;
    QAction* mnuClose = nullptr;
    QToolBar* tlbMain = nullptr;
    QAction* tbSend = nullptr;
    QWidget* pnlRecipients = nullptr;
    QPushButton* btnTo = nullptr;
    QTreeWidget* lvwRecipients = nullptr;
    QLabel* lblSubject = nullptr;
    QLineEdit* edtSubject = nullptr;
    TfraWebPageEdit* fraWebPageEdit = nullptr;
    QStatusBar* sbStatus = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // Escape closes as the window's close button does: unsent mail is asked about.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether closing asks about unsent mail.
    virtual bool AsksBeforeClosing() const { return !m_sent; }
    virtual void FormResourceManagerResourceChange();
    void ListRecipients();
    // Hands a message for every recipient to the mail service; false, with
    // the reason shown, when nothing or not everything went.
    bool Deliver();

    TCaptionTable m_captions;
    bool m_sent = false;

private:
    TEmailComposition m_composition;
    bool m_closing = false;
};
