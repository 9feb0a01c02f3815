/*
 * Builds the credit card frame from a list of gateways whose first entry is manual processing, a
 * manual panel of tickable card names and a real-time panel of gateway identifier fields. Choosing
 * an entry runs ApplyGateway, which shows one panel and, for a gateway, only the fields it uses.
 * Method turns Enable and the chosen position into a code. Card names live in m_cards: the host
 * fills them through Cards before Update lists and ticks them, and after that each tick change
 * rebuilds m_cards from the list.
 */
#include "TCreditCardOptions.h"

#include "TCardGateways.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TCreditCardOptions::TCreditCardOptions(QWidget* parent)
    : TPaymentOptions(QStringLiteral("TCreditCardOptions"), TPaymentMethodCodes::ManualCard, 17, parent)
{
    lblMethod = new QLabel(this);
    lblMethod->setObjectName(QStringLiteral("lblMethod"));
    cmboMethod = new QComboBox(this);
    cmboMethod->setObjectName(QStringLiteral("cmboMethod"));
    cmboMethod->addItems(TCardGateways::Names());
    // No entry is chosen at first; SetEnable or SetMethod picks one later. The handler is
    // connected only after this, so filling the list and clearing the choice emit no Changed.
    cmboMethod->setCurrentIndex(-1);
    lblMethod->setBuddy(cmboMethod);
    connect(cmboMethod, &QComboBox::currentIndexChanged, this, &TCreditCardOptions::cmboMethodChange);
    lblGatewayLink = new QLabel(this);
    lblGatewayLink->setObjectName(QStringLiteral("lblGatewayLink"));
    TWindowLook::MakeLink(lblGatewayLink, [this] { lblGatewayLinkClick(); });

    pnlManual = new QFrame(this);
    pnlManual->setObjectName(QStringLiteral("pnlManual"));
    lblCards = new QLabel(pnlManual);
    lblCards->setObjectName(QStringLiteral("lblCards"));
    lstCards = new QTreeWidget(pnlManual);
    lstCards->setObjectName(QStringLiteral("lstCards"));
    lstCards->setColumnCount(1);
    lstCards->setHeaderLabels({QStringLiteral("Card Name")});
    lstCards->setRootIsDecorated(false);
    lstCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCards->setMinimumHeight(120);
    lblCards->setBuddy(lstCards);
    connect(lstCards, &QTreeWidget::itemChanged, this, &TCreditCardOptions::lstCardsChange);
    auto* manual = new QVBoxLayout(pnlManual);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->addWidget(lblCards);
    manual->addWidget(lstCards);

    pnlRealTime = new QFrame(this);
    pnlRealTime->setObjectName(QStringLiteral("pnlRealTime"));
    auto field = [this](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit, const char* editName) {
        label = new QLabel(caption, pnlRealTime);
        label->setObjectName(QLatin1StringView(labelName));
        edit = new QLineEdit(pnlRealTime);
        edit->setObjectName(QLatin1StringView(editName));
        label->setBuddy(edit);
        // textEdited fires only for the merchant's typing, so the host's SetMerchantID,
        // SetPassword and SetAuthID calls do not emit Changed.
        connect(edit, &QLineEdit::textEdited, this, &TCreditCardOptions::Changed);
    };
    field(lblMercID, "lblMercID", QStringLiteral("Merchant ID:"), edtMercID, "edtMercID");
    field(lblPassword, "lblPassword", QStringLiteral("Password:"), edtPassword, "edtPassword");
    field(lblAuthorise, "lblAuthorise", QStringLiteral("Authorise ID:"), edtAuthorise, "edtAuthorise");
    TWindowLook::MaskWithStars(edtPassword);
    auto* realTime = new QFormLayout(pnlRealTime);
    realTime->setContentsMargins(0, 0, 0, 0);
    realTime->addRow(lblMercID, edtMercID);
    realTime->addRow(lblPassword, edtPassword);
    realTime->addRow(lblAuthorise, edtAuthorise);

    auto* method = new QHBoxLayout;
    method->addWidget(lblMethod);
    method->addWidget(cmboMethod, 1);
    ContentLayout()->addLayout(method);
    ContentLayout()->addWidget(lblGatewayLink);
    ContentLayout()->addWidget(pnlManual);
    ContentLayout()->addWidget(pnlRealTime);
    // Stays hidden until ApplyGateway runs with a gateway chosen.
    pnlRealTime->hide();

    // These are registered before ApplyCaptions so the frame's own captions are set together with
    // the base class's, which the base constructor only registers.
    Captions().Add(lblCards, 18);
    Captions().Add(lblGatewayLink, 19);
    Captions().Add(lblMethod, 5560);
    ApplyCaptions();
}

void TCreditCardOptions::SetEnable(bool enable)
{
    // This is chosen with signals live, so picking the manual entry here runs cmboMethodChange and
    // emits Changed.
    if (cmboMethod->currentIndex() < 0)
        cmboMethod->setCurrentIndex(0);
    TPaymentOptions::SetEnable(enable);
    // Runs even when the index did not change, because SetMethod chooses its entry with signals
    // blocked and relies on this call to show the right panel.
    ApplyGateway();
}

int TCreditCardOptions::Method() const
{
    // TCardGateways::CodeAt maps the chosen position to its code.
    return Enable() ? int(TCardGateways::CodeAt(cmboMethod->currentIndex())) : 0;
}

void TCreditCardOptions::SetMethod(int code)
{
    // Negative codes and codes not belonging to the card frame leave the frame untouched, as the
    // base class ignores other kinds' codes.
    if (code < 0 || !TCardGateways::IsCardFrameCode(unsigned(code)))
        return;
    {
        // Blocked so that the choice emits no Changed. If this leaves the combo box with no entry,
        // SetEnable below picks the manual one with signals live.
        const QSignalBlocker block(cmboMethod);
        cmboMethod->setCurrentIndex(TCardGateways::PositionOf(unsigned(code)));
    }
    SetEnable(true);
}

QStringList& TCreditCardOptions::Cards()
{
    // Before Update the list has no rows, so the first read gives an empty list for the host to
    // append to.
    if (!m_cards)
        m_cards = TickedCards();
    return *m_cards;
}

void TCreditCardOptions::Update()
{
    // A stored name that differs only in letter case still ticks its row. Names not among
    // TCardGateways::CardNames get no row, and they drop out of Cards at the first tick change,
    // which rebuilds it from the rows.
    const QStringList wanted = Cards();
    {
        // Blocked so that the cleared list and the ticks set row by row do not reach
        // lstCardsChange, which would otherwise rebuild Cards from a half-built list once the
        // frame is ready.
        const QSignalBlocker block(lstCards);
        lstCards->clear();
        for (const QString& name : TCardGateways::CardNames()) {
            auto* item = new QTreeWidgetItem(lstCards, {name});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, wanted.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_ready = true;
}

QString TCreditCardOptions::MerchantID() const
{
    return edtMercID->text();
}

void TCreditCardOptions::SetMerchantID(const QString& value)
{
    edtMercID->setText(value);
}

QString TCreditCardOptions::Password() const
{
    return edtPassword->text();
}

void TCreditCardOptions::SetPassword(const QString& value)
{
    edtPassword->setText(value);
}

QString TCreditCardOptions::AuthID() const
{
    return edtAuthorise->text();
}

void TCreditCardOptions::SetAuthID(const QString& value)
{
    edtAuthorise->setText(value);
}

QString TCreditCardOptions::GatewayPage() const
{
    const int position = cmboMethod->currentIndex();
    // Guards against the -1 of no choice and any position past the gateway table.
    if (position < 0 || position >= TCardGateways::Count())
        return QString();
    return QString::fromLatin1(TCardGateways::All[size_t(position)].providerPage);
}

void TCreditCardOptions::cmboMethodChange()
{
    ApplyGateway();
    emit Changed();
}

void TCreditCardOptions::lblGatewayLinkClick()
{
    const QString page = GatewayPage();
    // Nothing opens when the page is empty.
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page));
}

void TCreditCardOptions::lstCardsChange(QTreeWidgetItem*)
{
    // Before Update, tick changes leave Cards as the host filled it.
    if (!m_ready)
        return;
    m_cards = TickedCards();
    emit Changed();
}

void TCreditCardOptions::ApplyGateway()
{
    const int position = cmboMethod->currentIndex();
    // Both a negative position (nothing chosen) and 0 (the manual entry) show the card list.
    if (position <= 0) {
        pnlRealTime->hide();
        pnlManual->show();
        return;
    }
    // The position is at least 1 here. The flags of that table entry decide which of the three
    // label-and-edit pairs show, each label together with its edit.
    const TCardGateways::Gateway& g = TCardGateways::All[size_t(position)];
    pnlManual->hide();
    pnlRealTime->show();
    lblMercID->setVisible(g.usesMerchantID);
    edtMercID->setVisible(g.usesMerchantID);
    lblPassword->setVisible(g.usesPassword);
    edtPassword->setVisible(g.usesPassword);
    lblAuthorise->setVisible(g.usesAuthID);
    edtAuthorise->setVisible(g.usesAuthID);
}

// Collects the checked rows in list order; the result is what Cards holds after each tick change.
QStringList TCreditCardOptions::TickedCards() const
{
    QStringList ticked;
    for (int i = 0; i < lstCards->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstCards->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked.append(item->text(0));
    }
    return ticked;
}
