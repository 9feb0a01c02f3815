#pragma once

#include <QListView>

class TCollection;

// The customer cards: one card per record of its collection, titled with the
// customer's name, with the rows "E-mail" and "Phone". A card dragged with
// the left button carries its customer's ID (MimeType).
class TCustomerCardView : public QListView
{
    Q_OBJECT

public:
    static constexpr const char* MimeType = "application/x-quorvis-customer";

    explicit TCustomerCardView(QWidget* parent = nullptr);

    // Shows the collection's records (the caller keeps it alive); nullptr shows none.
    void SetCollection(TCollection* collection);
    TCollection* Collection() const { return m_collection; }
    bool HasRecords() const;
    // The customer of the current card; 0 when there is none.
    quint32 CurrentCustomerID() const;
    // Makes the card of that customer current; false when it is not shown.
    bool GoToCustomer(quint32 id);
    // The customer of the card at a point of the viewport; 0 for none.
    quint32 CustomerAt(const QPoint& point) const;

    // The labels of the two rows.
    void SetRowLabels(const QString& email, const QString& phone);
    QString EmailLabel() const { return m_emailLabel; }
    QString PhoneLabel() const { return m_phoneLabel; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TCollection* m_collection = nullptr;
    QString m_emailLabel;
    QString m_phoneLabel;
};
