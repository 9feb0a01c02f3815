/*
 * Builds the freight-rules frame in code: a mode combo, three base-charge edits and a stacked
 * widget with one page per mode. Modes 1, 3 and 5 get range entry fields, add and delete buttons
 * and a grid; modes 2 and 4 get only a wrapped text label. Captions are registered once in
 * m_captions and reapplied on each resource change, along with the grid column headers. Bind
 * builds a TGridColumns model per range page over the shared ranges collection, selects the
 * merchant's mode without emitting Changed and loads the charges. ApplyMode, StoreTo, AddRange and
 * DeleteRange then all work on the page of the current mode.
 */
#include "TfraFreight.h"

#include "EFreightRangeRefused.h"
#include "EQuorvisError.h"
#include "TFormResourceManager.h"
#include "TFreightEntry.h"
#include "TFreightModes.h"
#include "TGlobalResourceManager.h"
#include "TGridColumns.h"
#include "TMessenger.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QLabel* NewLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Right-aligned and capped at 110 pixels wide; used for the three base charges and for every range
// entry field.
QLineEdit* NewEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(110);
    return edit;
}

// The text every money edit starts with before a record is bound: a default TMoney formatted by
// TTypedNumbers, the same formatter LoadCharges uses.
QString ZeroText()
{
    return TTypedNumbers().Money(TMoney());
}

} // namespace

TfraFreight::TfraFreight(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TfraFreight"));

    lblFreightMode = NewLabel(this, QStringLiteral("lblFreightMode"));
    // Item texts stay empty here and come from the caption table. Each item's data is its mode
    // number, which FreightMode, SetFreightMode and Bind read with currentData and findData rather
    // than by position.
    RzDBComboBox1 = new QComboBox(this);
    RzDBComboBox1->setObjectName(QStringLiteral("RzDBComboBox1"));
    for (const TFreightModes::Mode& m : TFreightModes::All)
        RzDBComboBox1->addItem(QString(), m.mode);
    // Starts with no choice; ApplyMode turns -1 into the first item.
    RzDBComboBox1->setCurrentIndex(-1);
    lblFreightMode->setBuddy(RzDBComboBox1);
    // Connected only after the items are added and the index reset, so building the list never
    // runs RzDBComboBox1Change.
    connect(RzDBComboBox1, &QComboBox::currentIndexChanged, this, &TfraFreight::RzDBComboBox1Change);

    lblInitialFreightCharge = NewLabel(this, QStringLiteral("lblInitialFreightCharge"));
    edtInitialFreightCharge = NewEdit(this, QStringLiteral("edtInitialFreightCharge"));
    lblInitialInterstateFreight = NewLabel(this, QStringLiteral("lblInitialInterstateFreight"));
    edtInitialInterstateFreight = NewEdit(this, QStringLiteral("edtInitialInterstateFreight"));
    lblInitialOverseasFreight = NewLabel(this, QStringLiteral("lblInitialOverseasFreight"));
    edtInitialOverseasFreight = NewEdit(this, QStringLiteral("edtInitialOverseasFreight"));
    // textEdited fires only on typing, not on setText, so neither this zero text nor LoadCharges
    // emits Changed.
    for (QLineEdit* charge : {edtInitialFreightCharge, edtInitialInterstateFreight, edtInitialOverseasFreight}) {
        charge->setText(ZeroText());
        connect(charge, &QLineEdit::textEdited, this, &TfraFreight::Changed);
    }
    lblInitialFreightCharge->setBuddy(edtInitialFreightCharge);
    lblInitialInterstateFreight->setBuddy(edtInitialInterstateFreight);
    lblInitialOverseasFreight->setBuddy(edtInitialOverseasFreight);

    pgcFreightModes = new QStackedWidget(this);
    pgcFreightModes->setObjectName(QStringLiteral("pgcFreightModes"));
    // Five pages in mode order, so a page's index is its mode minus one; BuildRangePage, the mode
    // 2 and 4 labels and ApplyMode all rely on this.
    for (int mode = 1; mode <= 5; ++mode) {
        auto* page = new QWidget(pgcFreightModes);
        page->setObjectName(QStringLiteral("tabMode%1").arg(mode));
        pgcFreightModes->addWidget(page);
    }
    // Only modes 1, 3 and 5 get range pages; Page returns null for 2 and 4.
    BuildRangePage(AmountPage, 1, "Amount", "dxdbFreightRangesSubTotal");
    BuildRangePage(WeightPage, 3, "Weight", "dxdbFreightRanges");
    BuildRangePage(PercentPage, 5, "Percent", "dxdbFreightRangesPercentage");
    // The public grid pointers name the same widgets as the grids inside the RangePage structs.
    dxdbFreightRangesSubTotal = AmountPage.grid;
    dxdbFreightRanges = WeightPage.grid;
    dxdbFreightRangesPercentage = PercentPage.grid;
    // Modes 2 and 4 have no ranges, only a plain-text, word-wrapped label whose text comes from
    // the caption table.
    for (int mode : {2, 4}) {
        QWidget* page = pgcFreightModes->widget(mode - 1);
        QLabel* text = NewLabel(page, QStringLiteral("lblMode%1").arg(mode));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(text);
        layout->addStretch();
        (mode == 2 ? lblMode2 : lblMode4) = text;
    }

    auto* top = new QGridLayout;
    top->addWidget(lblFreightMode, 0, 0);
    top->addWidget(RzDBComboBox1, 0, 1, 1, 3);
    top->addWidget(lblInitialFreightCharge, 1, 0);
    top->addWidget(edtInitialFreightCharge, 1, 1);
    top->addWidget(lblInitialInterstateFreight, 2, 0);
    top->addWidget(edtInitialInterstateFreight, 2, 1);
    top->addWidget(lblInitialOverseasFreight, 3, 0);
    top->addWidget(edtInitialOverseasFreight, 3, 1);
    // Column 3 takes the spare width, so the edits keep their capped size while the combo spans
    // columns 1 to 3.
    top->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcFreightModes, 1);

    // Labels take a language string with a colon appended; the two mode texts take theirs without
    // one.
    m_captions.Add(lblFreightMode, 5510, QStringLiteral(":"));
    m_captions.Add(lblInitialFreightCharge, 5511, QStringLiteral(":"));
    m_captions.Add(lblInitialInterstateFreight, 5512, QStringLiteral(":"));
    m_captions.Add(lblInitialOverseasFreight, 5513, QStringLiteral(":"));
    m_captions.Add(lblMode2, 5526);
    m_captions.Add(lblMode4, 5527);
    // Combo items are not widgets, so each caption goes through a callback that sets the item's
    // text at its position. The position matches the order in which the items were added from
    // TFreightModes::All.
    for (size_t i = 0; i < TFreightModes::All.size(); ++i) {
        QComboBox* list = RzDBComboBox1;
        const int position = int(i);
        m_captions.Add([list, position](const QString& text) { list->setItemText(position, text); }, TFreightModes::All[i].nameString);
    }

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfraFreight::FormResourceManagerResourceChange);
    // Run once here, after every caption, including those from BuildRangePage, is registered. The
    // column loop does nothing yet because no page has columns before Bind.
    FormResourceManagerResourceChange();
}

TfraFreight::~TfraFreight()
{
    // The ranges are the program's shared collection: others see every mode.
    if (m_ranges)
        m_ranges->ShowAllModes();
}

// Fills one RangePage from the page at index mode minus one and names its widgets from prefix. For
// example, prefix Amount gives edtAmountFrom, lblAmountLocal and btnAddAmountRange. It also
// registers the captions of those widgets.
void TfraFreight::BuildRangePage(RangePage& p, int mode, const char* prefix, const char* gridName)
{
    const QString name = QLatin1StringView(prefix);
    p.mode = mode;
    p.page = pgcFreightModes->widget(mode - 1);
    p.lblFrom = NewLabel(p.page, QStringLiteral("lbl%1From").arg(name));
    p.edtFrom = NewEdit(p.page, QStringLiteral("edt%1From").arg(name));
    p.lblTo = NewLabel(p.page, QStringLiteral("lbl%1To").arg(name));
    p.edtTo = NewEdit(p.page, QStringLiteral("edt%1To").arg(name));
    // Value rows in the order local, interstate, international; AddRange copies them into
    // texts.values in the same order.
    static const char* const zones[] = {"Local", "Interstate", "International"};
    for (size_t i = 0; i < 3; ++i) {
        p.lblValues[i] = NewLabel(p.page, QStringLiteral("lbl%1%2").arg(name, QLatin1StringView(zones[i])));
        p.edtValues[i] = NewEdit(p.page, QStringLiteral("edt%1%2").arg(name, QLatin1StringView(zones[i])));
        p.lblValues[i]->setBuddy(p.edtValues[i]);
    }
    p.lblFrom->setBuddy(p.edtFrom);
    p.lblTo->setBuddy(p.edtTo);
    for (QLineEdit* edit : {p.edtFrom, p.edtTo, p.edtValues[0], p.edtValues[1], p.edtValues[2]})
        edit->setText(ZeroText());

    p.btnAdd = new QPushButton(p.page);
    p.btnAdd->setObjectName(QStringLiteral("btnAdd%1Range").arg(name));
    // The buttons of every page run the same slots, which find their page through
    // CurrentRangePage.
    connect(p.btnAdd, &QPushButton::clicked, this, &TfraFreight::AddRange);
    p.btnDelete = new QPushButton(p.page);
    p.btnDelete->setObjectName(QStringLiteral("btnDelete%1Range").arg(name));
    connect(p.btnDelete, &QPushButton::clicked, this, &TfraFreight::DeleteRange);

    p.grid = new QTableView(p.page);
    p.grid->setObjectName(QLatin1StringView(gridName));
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows cannot be edited in the grid; ranges change only through the add and delete buttons.
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->verticalHeader()->hide();
    p.grid->horizontalHeader()->setStretchLastSection(true);
    p.grid->setMinimumHeight(120);

    auto* entries = new QGridLayout;
    entries->addWidget(p.lblFrom, 0, 0);
    entries->addWidget(p.edtFrom, 0, 1);
    entries->addWidget(p.lblTo, 0, 2);
    entries->addWidget(p.edtTo, 0, 3);
    for (int i = 0; i < 3; ++i) {
        entries->addWidget(p.lblValues[size_t(i)], 1 + i, 0);
        entries->addWidget(p.edtValues[size_t(i)], 1 + i, 1);
    }
    entries->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(p.btnAdd);
    buttons->addWidget(p.btnDelete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(p.page);
    layout->addLayout(entries);
    layout->addLayout(buttons);
    layout->addWidget(p.grid, 1);

    // Weight pages take their own from/to captions and percent pages their own value captions. On
    // the percent page the three value labels get 5521, 5522 and 5523; on the others they get 5518
    // to 5520.
    const bool weight = mode == 3;
    const bool percent = mode == 5;
    m_captions.Add(p.lblFrom, weight ? 5516 : 5514, QStringLiteral(":"));
    m_captions.Add(p.lblTo, weight ? 5517 : 5515, QStringLiteral(":"));
    for (size_t i = 0; i < 3; ++i)
        m_captions.Add(p.lblValues[i], (percent ? 5521 : 5518) + int(i), QStringLiteral(":"));
    m_captions.Add(p.btnAdd, 5524);
    m_captions.Add(p.btnDelete, 5525);
}

// Reapplies every registered caption, then the five column headers of each bound grid. The headers
// take string ids 5529 to 5533 in column order, the same ids Bind uses when it builds the columns.
void TfraFreight::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    for (RangePage* p : {&AmountPage, &WeightPage, &PercentPage})
        if (p->columns)
            for (int c = 0; c < 5; ++c)
                p->columns->SetCaption(c, LangStr(5529 + c));
}

void TfraFreight::Bind(TRef<TMerchant> merchant, TRef<TFreightRanges> ranges)
{
    // When the frame moves to another collection, the old one is returned to showing all modes, as
    // the destructor does for the last one held. Binding the same collection again skips this.
    if (m_ranges && m_ranges.get() != ranges.get())
        m_ranges->ShowAllModes();
    m_merchant = std::move(merchant);
    m_ranges = std::move(ranges);
    for (RangePage* p : {&AmountPage, &WeightPage, &PercentPage}) {
        // Models are rebuilt on every Bind. With no ranges, columns stays null, and
        // FormResourceManagerResourceChange, ApplyMode and AddRange then leave the page alone.
        delete p->columns;
        p->columns = nullptr;
        if (!m_ranges)
            continue;
        p->columns = new TGridColumns(m_ranges.get(), p->grid);
        const bool weight = p->mode == 3;
        const bool percent = p->mode == 5;
        // The page's mode picks which record fields fill its five columns; the first two are
        // always the lower and upper bound.
        const QStringList fields =
            weight    ? QStringList{"MinWeight", "MaxWeight", "WeightLocal", "WeightInterstate", "WeightInternational"}
            : percent ? QStringList{"Minimum", "Maximum", "PercentageLocal", "PercentageInterstate", "PercentageInternational"}
                      : QStringList{"Minimum", "Maximum", "AmountLocal", "AmountInterstate", "AmountInternational"};
        std::vector<TGridColumns::Column> columns;
        for (int c = 0; c < fields.size(); ++c)
            columns.push_back({fields.at(c), LangStr(5529 + c), {}});
        p->columns->SetColumns(std::move(columns));
        p->grid->setModel(p->columns);
    }
    if (m_merchant) {
        // Blocked so that choosing the stored mode does not run RzDBComboBox1Change and emit
        // Changed for an unedited record. A stored mode the combo lacks gives findData -1, which
        // ApplyMode turns into the first item.
        const QSignalBlocker block(RzDBComboBox1);
        RzDBComboBox1->setCurrentIndex(RzDBComboBox1->findData(m_merchant->FreightMode()));
        LoadCharges();
    }
    // Runs even with no merchant, so the page shown always follows the combo.
    ApplyMode();
}

// Only called once m_merchant is set; setText does not fire textEdited, so loading emits no
// Changed.
void TfraFreight::LoadCharges()
{
    const TTypedNumbers numbers;
    edtInitialFreightCharge->setText(numbers.Money(m_merchant->InitialLocalFreight()));
    edtInitialInterstateFreight->setText(numbers.Money(m_merchant->InitialDomesticFreight()));
    edtInitialOverseasFreight->setText(numbers.Money(m_merchant->InitialInternationalFreight()));
}

void TfraFreight::ApplyMode()
{
    // With no choice, whether at construction or after an unfound stored mode, the first item is
    // chosen without emitting a change.
    if (RzDBComboBox1->currentIndex() < 0) {
        const QSignalBlocker block(RzDBComboBox1);
        RzDBComboBox1->setCurrentIndex(0);
    }
    // FreightMode clamps to 1 to 5, so the page index always falls within the five pages.
    const int mode = FreightMode();
    pgcFreightModes->setCurrentIndex(mode - 1);
    if (m_ranges) {
        // The collection is told the mode before rowCount is read, so selecting row 0 uses the
        // rows that follow ShowMode. Modes 2 and 4 have no page, so nothing is selected for them.
        m_ranges->ShowMode(quint32(mode));
        if (RangePage* p = CurrentRangePage(); p && p->columns && p->columns->rowCount() > 0)
            p->grid->selectRow(0);
    }
}

int TfraFreight::FreightMode() const
{
    // With no choice, currentData is invalid and toInt gives 0; that 0, or any value outside 1 to
    // 5, is reported as 1.
    const int mode = RzDBComboBox1->currentData().toInt();
    return mode >= 1 && mode <= 5 ? mode : 1;
}

void TfraFreight::SetFreightMode(int mode)
{
    // A mode not in the list gives -1 and clears the choice. Unlike Bind, signals are not blocked
    // here, so a real change runs ApplyMode and emits Changed.
    RzDBComboBox1->setCurrentIndex(RzDBComboBox1->findData(mode));
}

void TfraFreight::RzDBComboBox1Change()
{
    ApplyMode();
    emit Changed();
}

const TfraFreight::RangePage* TfraFreight::Page(int mode) const
{
    switch (mode) {
    case 1:
        return &AmountPage;
    case 3:
        return &WeightPage;
    case 5:
        return &PercentPage;
    default:
        return nullptr;
    }
}

TfraFreight::RangePage* TfraFreight::CurrentRangePage()
{
    // Reuses the const lookup; the pages it returns are members of this frame. Null for modes 2
    // and 4.
    return const_cast<RangePage*>(Page(FreightMode()));
}

void TfraFreight::StoreTo(TMerchant& merchant)
{
    const TTypedNumbers numbers;
    std::array<TMoney, 3> charges;
    const std::array<std::pair<QLineEdit*, QLabel*>, 3> fields{{{edtInitialFreightCharge, lblInitialFreightCharge},
                                                                 {edtInitialInterstateFreight, lblInitialInterstateFreight},
                                                                 {edtInitialOverseasFreight, lblInitialOverseasFreight}}};
    // Each charge is parsed before anything is written, with its label's text as the field name.
    // If the interstate charge fails, the local one has already parsed but nothing is set; focus
    // moves to the interstate edit with its text selected, and the error is rethrown.
    for (size_t i = 0; i < fields.size(); ++i) {
        try {
            charges[i] = numbers.RequireNonNegativeMoney(fields[i].first->text(), fields[i].second->text());
        } catch (const EQuorvisError&) {
            fields[i].first->setFocus();
            fields[i].first->selectAll();
            throw;
        }
    }
    // The clamped FreightMode is written, so a combo with no choice stores 1.
    merchant.SetFreightMode(FreightMode());
    merchant.SetInitialLocalFreight(charges[0]);
    merchant.SetInitialDomesticFreight(charges[1]);
    merchant.SetInitialInternationalFreight(charges[2]);
}

bool TfraFreight::AddRange()
{
    RangePage* p = CurrentRangePage();
    if (!p || !m_ranges)
        return false;
    // Passes the raw texts together with their labels' captions, so that TFreightEntry::Read can
    // name the faulty field in its error.
    TFreightEntryTexts texts;
    texts.lower = p->edtFrom->text();
    texts.upper = p->edtTo->text();
    texts.lowerCaption = p->lblFrom->text();
    texts.upperCaption = p->lblTo->text();
    for (size_t i = 0; i < 3; ++i) {
        texts.values[i] = p->edtValues[i]->text();
        texts.valueCaptions[i] = p->lblValues[i]->text();
    }
    try {
        const TFreightRangeEntry entry = TFreightEntry::Read(quint32(FreightMode()), texts);
        TRef<TFreightRange> added = m_ranges->AddRange(entry);
        // The new range's row is found by comparing bookmarks, taking grid row r as item r of the
        // collection. If no bookmark matches, the selection stays as it was.
        for (int row = 0; row < p->columns->rowCount(); ++row) {
            if (m_ranges->Items(row)->Bookmark() == added->Bookmark()) {
                p->grid->selectRow(row);
                break;
            }
        }
    } catch (const EFreightRangeRefused& e) {
        TMessenger::Current().Show(e.Kind(), e.Message());
        return false;
    } catch (const EQuorvisError& e) {
        TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
        return false;
    }
    emit Changed();
    return true;
}

void TfraFreight::DeleteRange()
{
    RangePage* p = CurrentRangePage();
    if (!p || !m_ranges)
        return;
    // The row comes from the grid's current index; with no current row, nothing is deleted.
    const int row = p->grid->currentIndex().isValid() ? p->grid->currentIndex().row() : -1;
    if (row < 0)
        return;
    try {
        // Grid row r is taken as item r of the collection. Changed is emitted only when Delete
        // returns without throwing.
        m_ranges->Items(row)->Delete();
        emit Changed();
    } catch (const std::exception&) {
        // Deleting a range never troubles the merchant: at worst it stays.
    }
}
