#pragma once

#include <optional>

#include "TPromotion.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class TFormResourceManager;

// The shop's one promotion: its name, description, whether it is active and
// until when, and its type with the values that type uses (one page per
// type). The catalogue window embeds it: it binds the promotion record and
// stores the fields into it when it saves (StoreTo, then the record's Save).
// A change of type is written to the record at once.
class TfraPromotions : public QFrame
{
    Q_OBJECT

public:
    static constexpr int MaxDescriptionLength = 256;

    explicit TfraPromotions(QWidget* parent = nullptr);

    // Shows the promotion and chooses its type (none for a type the list does
    // not have, with the first page showing).
    void Bind(TRef<TPromotion> promotion);
    // The chosen type, 1 to 5; 0 when none is chosen.
    int PromotionType() const;

    // Writes every field into the record, without saving. An amount that is
    // not a number or is below zero raises EQuorvisError naming its field,
    // puts the focus in it and writes nothing.
    void StoreTo(TPromotion& promotion);

    QLabel* lblPromoName = nullptr;
    QLineEdit* edtPromoName = nullptr;
    QLabel* lblPromoDesc = nullptr;
    QPlainTextEdit* txtPromoDesc = nullptr;
    QCheckBox* chkPromoActive = nullptr;
    QLabel* lblPromoExpiry = nullptr;
    QDateEdit* dtPromoExpiry = nullptr;
    QLabel* lblPromoTypes = nullptr;
    QComboBox* cboPromoTypes = nullptr;
    QStackedWidget* pgcPromoTypes = nullptr;
    QDoubleSpinBox* edtPercentFixed = nullptr;
    QLineEdit* edtSpendXPercent = nullptr;
    QDoubleSpinBox* edtSpendXRecvYPercent = nullptr;
    QLineEdit* edtSpendXFixed = nullptr;
    QLineEdit* edtSpendXRecvYFixed = nullptr;
    QSpinBox* edtPurchaseXPercent = nullptr;
    QDoubleSpinBox* edtPurchaseXRecvYPercent = nullptr;
    QSpinBox* edtPurchaseXFixed = nullptr;
    QLineEdit* edtPurchaseXRecvYFixed = nullptr;

signals:
    void Changed();

private:
    void FormResourceManagerResourceChange();
    void cboPromoTypesChange();
    void chkPromoActiveClick();
    void txtPromoDescChange();
    // The fields of one column on several pages show the same value.
    void Mirror(const QList<QDoubleSpinBox*>& boxes);
    void Mirror(const QList<QSpinBox*>& boxes);
    void Mirror(const QList<QLineEdit*>& edits);

    TRef<TPromotion> m_promotion;
    bool m_loading = false;
    // Stored values the boxes cannot show (a percentage above 100, a count
    // above their range), kept as stored until the merchant changes the field.
    std::optional<double> m_keptPercentage;
    std::optional<int> m_keptCount;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
