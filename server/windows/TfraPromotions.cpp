/*
 * Builds the promotion frame: name, description, active check box, expiry date, type combo and a
 * stacked widget with one form page per type. Fields repeated across pages are separate widgets
 * kept equal by Mirror, so switching type keeps what was typed. Bind fills the widgets with
 * m_loading set, which mutes Changed. It also keeps stored values that the spin boxes would clip
 * in m_keptPercentage and m_keptCount, and StoreTo leaves those record fields alone until the
 * merchant edits them. A type chosen by the merchant goes straight into the bound record; every
 * other field waits for StoreTo.
 */
#include "TfraPromotions.h"

#include "EQuorvisError.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TPromotionTypes.h"
#include "TTypedNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The date the expiry field shows as "no expiry date": the zero date that
// earlier releases stored for a date never set.
const QDate NoExpiry(1899, 12, 30);

// An invalid date-time and any date up to NoExpiry both count as unset, so both load as NoExpiry.
bool IsUnsetExpiry(const QDateTime& expiry)
{
    return !expiry.isValid() || expiry.date() <= NoExpiry;
}

// Limited to 0 to 100 with two decimals; Bind uses this clipping to detect percentages the box
// cannot show.
QDoubleSpinBox* PercentField(QWidget* parent, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setRange(0.0, 100.0);
    box->setDecimals(2);
    box->setSingleStep(1.0);
    box->setMaximumWidth(110);
    return box;
}

// Limited to 0 to 100; a stored count outside this range is clipped on display and kept aside by
// Bind.
QSpinBox* CountField(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setRange(0, 100);
    box->setSingleStep(1);
    box->setMaximumWidth(110);
    return box;
}

// Starts at the formatted zero amount; StoreTo parses it back with RequireNonNegativeMoney.
QLineEdit* AmountField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(110);
    edit->setText(TTypedNumbers().Money(TMoney()));
    return edit;
}

} // namespace

TfraPromotions::TfraPromotions(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TfraPromotions"));

    lblPromoName = new QLabel(this);
    lblPromoName->setObjectName(QStringLiteral("lblPromoName"));
    edtPromoName = new QLineEdit(this);
    edtPromoName->setObjectName(QStringLiteral("edtPromoName"));
    lblPromoDesc = new QLabel(this);
    lblPromoDesc->setObjectName(QStringLiteral("lblPromoDesc"));
    txtPromoDesc = new QPlainTextEdit(this);
    txtPromoDesc->setObjectName(QStringLiteral("txtPromoDesc"));
    txtPromoDesc->setTabChangesFocus(true);
    txtPromoDesc->setMaximumHeight(80);
    chkPromoActive = new QCheckBox(this);
    chkPromoActive->setObjectName(QStringLiteral("chkPromoActive"));
    lblPromoExpiry = new QLabel(this);
    lblPromoExpiry->setObjectName(QStringLiteral("lblPromoExpiry"));
    dtPromoExpiry = new QDateEdit(this);
    dtPromoExpiry->setObjectName(QStringLiteral("dtPromoExpiry"));
    dtPromoExpiry->setCalendarPopup(true);
    dtPromoExpiry->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    // A promotion without an expiry date shows none, and keeps none, until
    // the merchant picks one.
    dtPromoExpiry->setMinimumDate(NoExpiry);
    dtPromoExpiry->setDate(NoExpiry);
    lblPromoTypes = new QLabel(this);
    lblPromoTypes->setObjectName(QStringLiteral("lblPromoTypes"));
    cboPromoTypes = new QComboBox(this);
    cboPromoTypes->setObjectName(QStringLiteral("cboPromoTypes"));
    cboPromoTypes->addItems(TPromotionTypes::Names());
    // No type chosen at first; the constructor's call to cboPromoTypesChange then shows the first
    // page.
    cboPromoTypes->setCurrentIndex(-1);
    lblPromoName->setBuddy(edtPromoName);
    lblPromoDesc->setBuddy(txtPromoDesc);
    lblPromoExpiry->setBuddy(dtPromoExpiry);
    lblPromoTypes->setBuddy(cboPromoTypes);

    pgcPromoTypes = new QStackedWidget(this);
    pgcPromoTypes->setObjectName(QStringLiteral("pgcPromoTypes"));
    // Five pages in type order, so a page's index is its type minus one; each page has a form
    // layout that the row helper adds to.
    QList<QFormLayout*> pages;
    for (int type = 1; type <= 5; ++type) {
        auto* page = new QWidget(pgcPromoTypes);
        page->setObjectName(QStringLiteral("tabType%1").arg(type));
        pgcPromoTypes->addWidget(page);
        pages.append(new QFormLayout(page));
    }
    // Creates a field's caption label and adds both as a row on the type's page. The label's name
    // swaps the field's three-letter prefix for lbl, so edtPercentFixed gives lblPercentFixed,
    // which StoreTo's labelOf finds again by name.
    auto row = [this, &pages](int type, int caption, QWidget* field) {
        auto* label = new QLabel(field->parentWidget());
        label->setObjectName(QStringLiteral("lbl") + field->objectName().mid(3));
        label->setBuddy(field);
        pages.at(type - 1)->addRow(label, field);
        m_captions.Add(label, caption, QStringLiteral(":"));
    };
    // Each page gets its own widgets: type 1 a percent box, type 2 an amount edit and a percent
    // box, type 3 two amount edits, type 4 a count box and a percent box, and type 5 a count box
    // and an amount edit.
    edtPercentFixed = PercentField(pgcPromoTypes->widget(0), "edtPercentFixed");
    row(1, 5545, edtPercentFixed);
    edtSpendXPercent = AmountField(pgcPromoTypes->widget(1), "edtSpendXPercent");
    edtSpendXRecvYPercent = PercentField(pgcPromoTypes->widget(1), "edtSpendXRecvYPercent");
    row(2, 5546, edtSpendXPercent);
    row(2, 5545, edtSpendXRecvYPercent);
    edtSpendXFixed = AmountField(pgcPromoTypes->widget(2), "edtSpendXFixed");
    edtSpendXRecvYFixed = AmountField(pgcPromoTypes->widget(2), "edtSpendXRecvYFixed");
    row(3, 5546, edtSpendXFixed);
    row(3, 5547, edtSpendXRecvYFixed);
    edtPurchaseXPercent = CountField(pgcPromoTypes->widget(3), "edtPurchaseXPercent");
    edtPurchaseXRecvYPercent = PercentField(pgcPromoTypes->widget(3), "edtPurchaseXRecvYPercent");
    row(4, 5548, edtPurchaseXPercent);
    row(4, 5545, edtPurchaseXRecvYPercent);
    edtPurchaseXFixed = CountField(pgcPromoTypes->widget(4), "edtPurchaseXFixed");
    edtPurchaseXRecvYFixed = AmountField(pgcPromoTypes->widget(4), "edtPurchaseXRecvYFixed");
    row(5, 5548, edtPurchaseXFixed);
    row(5, 5547, edtPurchaseXRecvYFixed);
    // Groups that hold the same value: the three percent boxes, the two count boxes, the first
    // amount edits of pages 2 and 3, and the second amount edits of pages 3 and 5.
    Mirror(QList<QDoubleSpinBox*>{edtPercentFixed, edtSpendXRecvYPercent, edtPurchaseXRecvYPercent});
    Mirror(QList<QSpinBox*>{edtPurchaseXPercent, edtPurchaseXFixed});
    Mirror(QList<QLineEdit*>{edtSpendXPercent, edtSpendXFixed});
    Mirror(QList<QLineEdit*>{edtSpendXRecvYFixed, edtPurchaseXRecvYFixed});

    // textEdited fires only on typing, so Bind's setText does not emit Changed.
    connect(edtPromoName, &QLineEdit::textEdited, this, &TfraPromotions::Changed);
    // textChanged also fires on setPlainText, which is why txtPromoDescChange checks m_loading.
    connect(txtPromoDesc, &QPlainTextEdit::textChanged, this, &TfraPromotions::txtPromoDescChange);
    connect(chkPromoActive, &QCheckBox::clicked, this, &TfraPromotions::chkPromoActiveClick);
    // dateChanged also fires on setDate, so changes made while loading are not reported.
    connect(dtPromoExpiry, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            emit Changed();
    });
    connect(cboPromoTypes, &QComboBox::currentIndexChanged, this, &TfraPromotions::cboPromoTypesChange);

    auto* grid = new QGridLayout;
    grid->addWidget(lblPromoName, 0, 0);
    grid->addWidget(edtPromoName, 0, 1, 1, 2);
    grid->addWidget(lblPromoDesc, 1, 0, Qt::AlignTop);
    grid->addWidget(txtPromoDesc, 1, 1, 1, 2);
    grid->addWidget(chkPromoActive, 2, 1, 1, 2);
    grid->addWidget(lblPromoExpiry, 3, 0);
    grid->addWidget(dtPromoExpiry, 3, 1);
    grid->addWidget(lblPromoTypes, 4, 0);
    grid->addWidget(cboPromoTypes, 4, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pgcPromoTypes);
    layout->addStretch();

    m_captions.Add(lblPromoName, 5540, QStringLiteral(":"));
    m_captions.Add(lblPromoDesc, 5541, QStringLiteral(":"));
    m_captions.Add(chkPromoActive, 5542);
    m_captions.Add(lblPromoExpiry, 5543, QStringLiteral(":"));
    m_captions.Add(lblPromoTypes, 5544, QStringLiteral(":"));

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfraPromotions::FormResourceManagerResourceChange);
    // Captions first, then the expiry field is enabled to match the unchecked box, then the first
    // page is shown with m_loading set, so construction emits no Changed.
    FormResourceManagerResourceChange();
    chkPromoActiveClick();
    m_loading = true;
    cboPromoTypesChange();
    m_loading = false;
}

void TfraPromotions::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // A QDateEdit shows its special value text while its date equals its minimum, which is
    // NoExpiry, so an unset expiry shows this string instead of a date.
    dtPromoExpiry->setSpecialValueText(LangStr(5310));
}

void TfraPromotions::Mirror(const QList<QDoubleSpinBox*>& boxes)
{
    for (QDoubleSpinBox* box : boxes) {
        // The other boxes are set under a QSignalBlocker so their own handlers do not fire, and
        // one edit emits Changed only once. A change made by the merchant also drops
        // m_keptPercentage, so StoreTo writes the box value from then on.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, boxes](double value) {
            for (QDoubleSpinBox* other : boxes) {
                if (other != box) {
                    const QSignalBlocker block(other);
                    other->setValue(value);
                }
            }
            if (!m_loading) {
                m_keptPercentage.reset();
                emit Changed();
            }
        });
    }
}

void TfraPromotions::Mirror(const QList<QSpinBox*>& boxes)
{
    for (QSpinBox* box : boxes) {
        // The same as the percent overload, for the count boxes and m_keptCount.
        connect(box, &QSpinBox::valueChanged, this, [this, box, boxes](int value) {
            for (QSpinBox* other : boxes) {
                if (other != box) {
                    const QSignalBlocker block(other);
                    other->setValue(value);
                }
            }
            if (!m_loading) {
                m_keptCount.reset();
                emit Changed();
            }
        });
    }
}

void TfraPromotions::Mirror(const QList<QLineEdit*>& edits)
{
    for (QLineEdit* edit : edits) {
        // textChanged also fires on setText, so Bind's loading of one amount edit is copied to its
        // partner; m_loading stops that from emitting Changed. Money edits keep no stored value
        // aside.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, edits](const QString& text) {
            for (QLineEdit* other : edits) {
                if (other != edit) {
                    const QSignalBlocker block(other);
                    other->setText(text);
                }
            }
            if (!m_loading)
                emit Changed();
        });
    }
}

void TfraPromotions::Bind(TRef<TPromotion> promotion)
{
    // A null promotion is held, but the widgets keep what they show.
    m_promotion = std::move(promotion);
    if (!m_promotion)
        return;
    // Set for the whole load, so none of the widget signals below emit Changed or clear the kept
    // values.
    m_loading = true;
    const TTypedNumbers numbers;
    edtPromoName->setText(m_promotion->Name());
    txtPromoDesc->setPlainText(m_promotion->Description().left(MaxDescriptionLength));
    chkPromoActive->setChecked(m_promotion->Active());
    const QDateTime expiry = m_promotion->ExpiryDate();
    dtPromoExpiry->setDate(IsUnsetExpiry(expiry) ? NoExpiry : expiry.date());
    const double percentage = m_promotion->Percentage();
    // setValue clips to 0 to 100 and two decimals; if the box then reads differently, the stored
    // value is kept. A stored 150 shows as 100, and a stored 12.345 shows as 12.35; in both cases
    // StoreTo leaves the record's value untouched.
    edtPercentFixed->setValue(percentage);
    m_keptPercentage.reset();
    if (edtPercentFixed->value() != percentage)
        m_keptPercentage = percentage;
    edtSpendXPercent->setText(numbers.Money(m_promotion->SpendThreshold()));
    edtSpendXRecvYFixed->setText(numbers.Money(m_promotion->Amount()));
    const int count = m_promotion->PurchaseThreshold();
    // The same for the count: a stored 250 shows as 100 and 250 is kept.
    edtPurchaseXPercent->setValue(count);
    m_keptCount.reset();
    if (edtPurchaseXPercent->value() != count)
        m_keptCount = count;
    // The type of the record, or none when it is not one of the five.
    {
        const QSignalBlocker block(cboPromoTypes);
        cboPromoTypes->setCurrentIndex(TPromotionTypes::PositionOf(m_promotion->PromotionType()));
    }
    // Called by hand because the combo's signal was blocked. With m_loading set, it only switches
    // the page, so binding never writes the type back to the record.
    cboPromoTypesChange();
    // Enables the expiry field to match the loaded check box; sender() is not the box here, so no
    // Changed is emitted.
    chkPromoActiveClick();
    m_loading = false;
}

int TfraPromotions::PromotionType() const
{
    // Type numbers come from TPromotionTypes by position, so combo order need not match type
    // numbers; no choice gives 0.
    return cboPromoTypes->currentIndex() < 0 ? 0 : TPromotionTypes::TypeAtPosition(cboPromoTypes->currentIndex());
}

void TfraPromotions::cboPromoTypesChange()
{
    const int position = cboPromoTypes->currentIndex();
    // A missing or out-of-range position shows the first page.
    pgcPromoTypes->setCurrentIndex(position >= 0 && position < pgcPromoTypes->count() ? position : 0);
    if (m_loading || !m_promotion || position < 0)
        return;
    // The merchant's choice goes into the bound record at once, outside StoreTo.
    m_promotion->SetPromotionType(TPromotionTypes::TypeAtPosition(position));
    emit Changed();
}

void TfraPromotions::chkPromoActiveClick()
{
    // The expiry date can be edited only while the promotion is active. Changed is emitted only
    // for a real click, because the constructor and Bind call this directly, where sender() is not
    // the check box.
    TWindowLook::SetFieldEnabled(dtPromoExpiry, chkPromoActive->isChecked());
    if (!m_loading && sender() == chkPromoActive)
        emit Changed();
}

void TfraPromotions::txtPromoDescChange()
{
    const QString text = txtPromoDesc->toPlainText();
    // Text longer than MaxDescriptionLength characters is cut back and the cursor moved to the
    // end. The signal is blocked so the cut does not run this handler again.
    if (text.size() > MaxDescriptionLength) {
        const QSignalBlocker block(txtPromoDesc);
        txtPromoDesc->setPlainText(text.left(MaxDescriptionLength));
        txtPromoDesc->moveCursor(QTextCursor::End);
    }
    if (!m_loading)
        emit Changed();
}

void TfraPromotions::StoreTo(TPromotion& promotion)
{
    const TTypedNumbers numbers;
    // Parses one money edit, naming it by its label's text or, if no label is found, by the edit's
    // object name. On failure it focuses and selects the edit before rethrowing.
    auto money = [&numbers](QLineEdit* edit, QLabel* label) {
        try {
            return numbers.RequireNonNegativeMoney(edit->text(), label ? label->text() : edit->objectName());
        } catch (const EQuorvisError&) {
            edit->setFocus();
            edit->selectAll();
            throw;
        }
    };
    // Reverses the naming done by the constructor's row helper.
    auto labelOf = [this](QWidget* field) { return findChild<QLabel*>(QStringLiteral("lbl") + field->objectName().mid(3)); };
    // The fields of the chosen type's page, where the merchant sees them.
    QLineEdit* spendField = PromotionType() == 3 ? edtSpendXFixed : edtSpendXPercent;
    // Type 3 reads the spend from its own page and type 5 the amount from its own page; any other
    // type reads the fields of pages 2 and 3. Mirror keeps each pair equal, so this choice only
    // decides which field takes the focus and which caption names an error.
    QLineEdit* amountField = PromotionType() == 5 ? edtPurchaseXRecvYFixed : edtSpendXRecvYFixed;
    // Both amounts are parsed before any field is set, so a failure leaves the record untouched.
    const TMoney spend = money(spendField, labelOf(spendField));
    const TMoney amount = money(amountField, labelOf(amountField));

    promotion.SetName(edtPromoName->text());
    promotion.SetDescription(txtPromoDesc->toPlainText().left(MaxDescriptionLength));
    promotion.SetActive(chkPromoActive->isChecked());
    // A date at NoExpiry or earlier is stored as a null QDateTime, any later one as the start of
    // that day.
    promotion.SetExpiryDate(dtPromoExpiry->date() <= NoExpiry ? QDateTime() : dtPromoExpiry->date().startOfDay());
    // With no type chosen, PromotionType gives 0, and that 0 is written.
    promotion.SetPromotionType(PromotionType());
    // A stored value the box could not show stays as it is, untouched.
    if (!m_keptPercentage)
        promotion.SetPercentage(edtPercentFixed->value());
    promotion.SetSpendThreshold(spend);
    promotion.SetAmount(amount);
    if (!m_keptCount)
        promotion.SetPurchaseThreshold(edtPurchaseXPercent->value());
}
