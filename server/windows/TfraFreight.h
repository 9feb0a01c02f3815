#pragma once

#include "TFreightRanges.h"
#include "TMerchant.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QFrame>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TFormResourceManager;
class TGridColumns;

// The freight rules: the freight mode, the three base charges and, for the
// modes that have them, the ranges of that mode. The catalogue and checkout
// windows embed it: they bind the merchant record and the ranges, apply the
// mode when they show it, and store the mode and charges into the merchant
// record when they save (StoreTo, then the record's Save). A range the
// merchant adds is stored at once.
class TfraFreight : public QFrame
{
    Q_OBJECT

public:
    // The entry fields, buttons and grid of the page of one mode with ranges.
    struct RangePage
    {
        int mode = 0;
        QWidget* page = nullptr;
        QLabel* lblFrom = nullptr;
        QLineEdit* edtFrom = nullptr;
        QLabel* lblTo = nullptr;
        QLineEdit* edtTo = nullptr;
        std::array<QLabel*, 3> lblValues{};
        std::array<QLineEdit*, 3> edtValues{}; // local, domestic, international
        QPushButton* btnAdd = nullptr;
        QPushButton* btnDelete = nullptr;
        QTableView* grid = nullptr;
        TGridColumns* columns = nullptr;
    };

    explicit TfraFreight(QWidget* parent = nullptr);
    ~TfraFreight() override;

    // Shows the merchant's mode and base charges and the ranges of that mode.
    // The ranges collection is filtered to the mode shown; the frame shows
    // every mode again when it goes.
    void Bind(TRef<TMerchant> merchant, TRef<TFreightRanges> ranges);
    // Shows the page of the chosen mode (the first when none is chosen) with
    // its ranges from the first.
    void ApplyMode();
    // 1 to 5.
    int FreightMode() const;
    void SetFreightMode(int mode);

    // Writes the mode and the base charges into the record, without saving.
    // A charge that is not a number or is below zero raises EQuorvisError
    // naming its field, puts the focus in it and writes nothing.
    void StoreTo(TMerchant& merchant);

    // Adds the range typed on the page of the current mode, after the range
    // rules; a refused or unreadable range is reported to the merchant and
    // nothing is added. The entry fields keep their text. True when added.
    bool AddRange();
    // Deletes the current range of the shown grid; errors are ignored.
    void DeleteRange();

    const RangePage* Page(int mode) const;

    QLabel* lblFreightMode = nullptr;
    QComboBox* RzDBComboBox1 = nullptr;
    QLabel* lblInitialFreightCharge = nullptr;
    QLineEdit* edtInitialFreightCharge = nullptr;
    QLabel* lblInitialInterstateFreight = nullptr;
    QLineEdit* edtInitialInterstateFreight = nullptr;
    QLabel* lblInitialOverseasFreight = nullptr;
    QLineEdit* edtInitialOverseasFreight = nullptr;
    QStackedWidget* pgcFreightModes = nullptr;
    QLabel* lblMode2 = nullptr;
    QLabel* lblMode4 = nullptr;
    RangePage AmountPage;
    RangePage WeightPage;
    RangePage PercentPage;
    QTableView* dxdbFreightRangesSubTotal = nullptr;
    QTableView* dxdbFreightRanges = nullptr;
    QTableView* dxdbFreightRangesPercentage = nullptr;

signals:
    // The merchant changed the mode, a charge or the ranges.
    void Changed();

private:
    void FormResourceManagerResourceChange();
    void RzDBComboBox1Change();
    void BuildRangePage(RangePage& page, int mode, const char* prefix, const char* gridName);
    RangePage* CurrentRangePage();
    void LoadCharges();

    TRef<TMerchant> m_merchant;
    TRef<TFreightRanges> m_ranges;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
