/*
 * A dialog that edits one order completion action of a TWorkFlow. Button i of the radio group
 * switches the stacked widget to page i, and the action number is that page index plus one.
 * LoadFrom and StoreTo move only the fields of the chosen page between the record and the widgets.
 * OK goes through three steps in order: a check for blank required fields, then
 * TWorkFlow::CheckFields run through TMessenger::Run, and for notifications a question when the
 * address does not look deliverable. The captions and the help text are applied again whenever the
 * language changes.
 */
#include "TSelectActionForm.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"
#include "TWorkFlow.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool Blank(const QLineEdit* edit)
{
    // Text made only of spaces counts as blank.
    return edit->text().trimmed().isEmpty();
}

bool Blank(const QPlainTextEdit* edit)
{
    return edit->toPlainText().trimmed().isEmpty();
}

} // namespace

TSelectActionForm::TSelectActionForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelectActionForm"));

    // Each button's ID is its index i, and idClicked passes that ID straight on as the page
    // number. The order of the names and captions arrays must therefore match the order in which
    // the pages are added below: receipt, notification, message, link.
    auto* actions = new QButtonGroup(this);
    const char* names[] = {"rbReceipt", "rbNotification", "rbDisplayMessage", "rbDisplayLink"};
    const int captions[] = {1021, 1020, 1022, 1023};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        rbActions[i] = Named<QRadioButton>(this, names[i]);
        rbActions[i]->setProperty("tag", i);
        actions->addButton(rbActions[i], i);
        Caption(m_captions, rbActions[i], captions[i]);
        layout->addWidget(rbActions[i]);
    }
    connect(actions, &QButtonGroup::idClicked, this, &TSelectActionForm::rbActionClick);

    memHelp = Named<QPlainTextEdit>(this, "memHelp");
    memHelp->setReadOnly(true);
    memHelp->setFocusPolicy(Qt::NoFocus);
    memHelp->setMaximumHeight(64);
    layout->addWidget(memHelp);

    pgcActions = Named<QStackedWidget>(this, "pgcActions");
    // Each call appends one page, so the four calls below give pages 0 to 3 in the order they are
    // made.
    auto page = [this](const char* name) {
        auto* p = Named<QWidget>(pgcActions, name);
        pgcActions->addWidget(p);
        auto* form = new QFormLayout(p);
        form->setContentsMargins(0, 0, 0, 0);
        return form;
    };
    // The label is made the field's buddy, so its mnemonic moves focus to the field. Its caption
    // goes into m_captions, so it follows language changes.
    auto row = [this](QFormLayout* form, QLabel*& label, const char* labelName, QWidget* field, int caption) {
        label = Named<QLabel>(this, labelName);
        label->setBuddy(field);
        Caption(m_captions, label, caption);
        form->addRow(label, field);
    };

    QFormLayout* receipt = page("tsReceipt");
    edtReceiptSubject = Named<QLineEdit>(this, "edtReceiptSubject");
    edtReceiptMessage = Named<QPlainTextEdit>(this, "edtReceiptMessage");
    // The subject and message labels on the receipt page and the notification page use the same
    // caption numbers.
    row(receipt, lblReceiptSubject, "lblReceiptSubject", edtReceiptSubject, 5710);
    row(receipt, lblReceiptMessage, "lblReceiptMessage", edtReceiptMessage, 5847);

    QFormLayout* notification = page("tsNotification");
    edtEmailAddress = Named<QLineEdit>(this, "edtEmailAddress");
    edtSubjectElse = Named<QLineEdit>(this, "edtSubjectElse");
    edtMessageElse = Named<QPlainTextEdit>(this, "edtMessageElse");
    row(notification, lblEmailAddress, "lblEmailAddress", edtEmailAddress, 229);
    row(notification, lblSubjectElse, "lblSubjectElse", edtSubjectElse, 5710);
    row(notification, lblMessageElse, "lblMessageElse", edtMessageElse, 5847);

    QFormLayout* message = page("tsMessage");
    edtMessageDisplay = Named<QPlainTextEdit>(this, "edtMessageDisplay");
    row(message, lblMessageDisplay, "lblMessageDisplay", edtMessageDisplay, 5847);

    QFormLayout* link = page("tsLink");
    edtDescription = Named<QLineEdit>(this, "edtDescription");
    edtWebAddress = Named<QLineEdit>(this, "edtWebAddress");
    row(link, lblDescription, "lblDescription", edtDescription, 5848);
    row(link, lblWebAddress, "lblWebAddress", edtWebAddress, 233);
    lblLink = Named<QLabel>(this, "lblLink");
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label opens the address itself, after the same check the record
    // makes: its own href is never followed.
    lblLink->setOpenExternalLinks(false);
    connect(lblLink, &QLabel::linkActivated, this, [this] { lblLinkClick(); });
    link->addRow(QString(), lblLink);
    // The link text is rebuilt on every keystroke in the description.
    connect(edtDescription, &QLineEdit::textChanged, this, [this] { ShowLinkText(); });
    layout->addWidget(pgcActions, 1);

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TSelectActionForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(okCancel);
    resize(460, 420);

    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    // This starts on action 1, so the dialog never opens without a page chosen.
    SetAction(TWorkFlow::Receipt);
    FormResourceManagerResourceChange();
}

TSelectActionForm::~TSelectActionForm() = default;

void TSelectActionForm::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    setWindowTitle(LangStr(5849));
    // The help text is the language string at 1432 plus the page index, so page 3 shows string
    // 1435.
    memHelp->setPlainText(LangStr(1432 + pgcActions->currentIndex()));
}

int TSelectActionForm::Action() const
{
    // Pages 0 to 3 map to actions 1 to 4.
    return pgcActions->currentIndex() + 1;
}

void TSelectActionForm::SetAction(int action)
{
    // For example, action 3 chooses page 2, while 0 or 7 both fall back to page 0.
    const int page = (action >= 1 && action <= 4) ? action - 1 : 0;
    rbActions[page]->setChecked(true);
    // setChecked does not emit idClicked, so the page and the help text are switched here
    // directly.
    rbActionClick(page);
}

void TSelectActionForm::rbActionClick(int page)
{
    pgcActions->setCurrentIndex(page);
    memHelp->setPlainText(LangStr(1432 + page));
}

void TSelectActionForm::LoadFrom(const TWorkFlow& workflow)
{
    SetAction(workflow.Action());
    // The switch goes on the action as clamped by SetAction, so a record with an out-of-range
    // action fills the receipt fields.
    switch (Action()) {
    case TWorkFlow::Receipt:
        edtReceiptSubject->setText(workflow.Subject());
        edtReceiptMessage->setPlainText(workflow.MessageBody());
        break;
    case TWorkFlow::Notification:
        edtEmailAddress->setText(workflow.WhoEmail());
        edtSubjectElse->setText(workflow.Subject());
        edtMessageElse->setPlainText(workflow.MessageBody());
        break;
    case TWorkFlow::DisplayMessage:
        edtMessageDisplay->setPlainText(workflow.MessageBody());
        break;
    case TWorkFlow::DisplayLink:
        edtDescription->setText(workflow.Subject());
        edtWebAddress->setText(workflow.WebPage());
        break;
    }
}

void TSelectActionForm::StoreTo(TWorkFlow& workflow) const
{
    // The action stored is the one shown on the page, so an out-of-range action in the record is
    // replaced.
    workflow.SetAction(Action());
    switch (Action()) {
    case TWorkFlow::Receipt:
        workflow.SetSubject(edtReceiptSubject->text());
        workflow.SetMessageBody(edtReceiptMessage->toPlainText());
        break;
    case TWorkFlow::Notification:
        workflow.SetWhoEmail(edtEmailAddress->text());
        workflow.SetSubject(edtSubjectElse->text());
        workflow.SetMessageBody(edtMessageElse->toPlainText());
        break;
    case TWorkFlow::DisplayMessage:
        workflow.SetMessageBody(edtMessageDisplay->toPlainText());
        break;
    case TWorkFlow::DisplayLink:
        workflow.SetSubject(edtDescription->text());
        workflow.SetWebPage(edtWebAddress->text());
        break;
    }
}

QString TSelectActionForm::Subject() const
{
    // This is the subject that CheckFields gets. Action 3 has no subject field, so it falls to the
    // default and passes the receipt subject edit.
    switch (Action()) {
    case TWorkFlow::Notification:
        return edtSubjectElse->text();
    case TWorkFlow::DisplayLink:
        return edtDescription->text();
    default:
        return edtReceiptSubject->text();
    }
}

void TSelectActionForm::ShowLinkText()
{
    // Escaping makes markup typed into the description show as plain text. The "#" href exists
    // only so the label offers a clickable link.
    lblLink->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(edtDescription->text().toHtmlEscaped()));
}

void TSelectActionForm::lblLinkClick()
{
    // The address is trimmed before it is checked, so leading or trailing spaces do not make a
    // valid address fail.
    const QString address = edtWebAddress->text().trimmed();
    if (!TWorkFlow::IsWebAddress(address)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5845).arg(address));
        edtWebAddress->setFocus();
        return;
    }
    // With StrictMode, the string is parsed as typed.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

QWidget* TSelectActionForm::MissingField() const
{
    // The order of the checks decides which field gets focus. If the receipt subject and message
    // are both blank, the subject is reported.
    switch (Action()) {
    case TWorkFlow::Receipt:
        if (Blank(edtReceiptSubject))
            return edtReceiptSubject;
        return Blank(edtReceiptMessage) ? edtReceiptMessage : nullptr;
    case TWorkFlow::Notification:
        if (Blank(edtEmailAddress))
            return edtEmailAddress;
        if (Blank(edtSubjectElse))
            return edtSubjectElse;
        return Blank(edtMessageElse) ? edtMessageElse : nullptr;
    case TWorkFlow::DisplayMessage:
        return Blank(edtMessageDisplay) ? edtMessageDisplay : nullptr;
    // The default branch covers action 4, the link page.
    default:
        if (Blank(edtDescription))
            return edtDescription;
        return Blank(edtWebAddress) ? edtWebAddress : nullptr;
    }
}

void TSelectActionForm::btnOKClick()
{
    if (QWidget* missing = MissingField()) {
        // This runs before CheckFields, so a blank field is reported with one general message and
        // that field gets focus.
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1354));
        missing->setFocus();
        return;
    }
    // When Run returns false, the dialog stays open with its fields as typed.
    const bool checked = TMessenger::Run([this] {
        TWorkFlow::CheckFields(Action(), Subject(), edtEmailAddress->text(), edtWebAddress->text());
    });
    if (!checked)
        return;
    // A mistyped notification address loses every notice without a word, so
    // the merchant is asked; the address is still kept as typed when wanted.
    if (Action() == TWorkFlow::Notification && !TWorkFlow::IsDeliverableAddress(edtEmailAddress->text())
        && !TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(5846).arg(edtEmailAddress->text()),
                                      TMessenger::Answers::YesNo)) {
        // Answering No puts focus back on the address for correction, and the dialog stays open.
        edtEmailAddress->setFocus();
        return;
    }
    // Accepting only closes the dialog. The caller copies the fields with StoreTo.
    accept();
}
