#pragma once

#include "TPaymentOptions.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Payment by credit card: processed by the merchant by hand (the cards
// accepted are ticked in a list) or through one of the real-time gateways
// (the merchant's identifier fields at that gateway). The gateway chosen in
// the list decides the payment method code.
class TCreditCardOptions : public TPaymentOptions
{
    Q_OBJECT
    Q_PROPERTY(QStringList Cards READ CardsValue)
    Q_PROPERTY(QString MerchantID READ MerchantID WRITE SetMerchantID)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString AuthID READ AuthID WRITE SetAuthID)

public:
    explicit TCreditCardOptions(QWidget* parent = nullptr);

    // Writing Enable while no gateway is chosen chooses manual processing first.
    void SetEnable(bool enable) override;
    // 0 while not enabled, else the code of the chosen gateway.
    int Method() const override;
    // A gateway's code chooses it and enables the frame; a card code the list
    // has no entry for enables it with manual processing; the codes of the
    // other payment kinds are ignored.
    void SetMethod(int code) override;

    // The card names ticked for manual processing: the frame's own list. It is
    // made on the first read from the ticks of that moment; once the frame is
    // ready (after Update), every tick change rebuilds it in list order. The
    // host fills it with the stored names and then calls Update.
    QStringList& Cards();
    QStringList CardsValue() { return Cards(); }
    // Lists the eight card names again, ticking those that Cards holds
    // (letter case aside); the frame is ready from then on.
    void Update();
    bool Ready() const { return m_ready; }

    QString MerchantID() const;
    void SetMerchantID(const QString& value);
    // The gateway password: masked on the window, never written anywhere else.
    QString Password() const;
    void SetPassword(const QString& value);
    QString AuthID() const;
    void SetAuthID(const QString& value);

    // The provider page behind the gateway link; empty for manual processing.
    QString GatewayPage() const;

    QLabel* lblMethod = nullptr;
    QComboBox* cmboMethod = nullptr;
    QLabel* lblGatewayLink = nullptr;
    QFrame* pnlManual = nullptr;
    QLabel* lblCards = nullptr;
    QTreeWidget* lstCards = nullptr;
    QFrame* pnlRealTime = nullptr;
    QLabel* lblMercID = nullptr;
    QLineEdit* edtMercID = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lblAuthorise = nullptr;
    QLineEdit* edtAuthorise = nullptr;

private:
    void cmboMethodChange();
    void lblGatewayLinkClick();
    void lstCardsChange(QTreeWidgetItem* item);
    void ApplyGateway();
    QStringList TickedCards() const;

    std::optional<QStringList> m_cards;
    bool m_ready = false;
};
