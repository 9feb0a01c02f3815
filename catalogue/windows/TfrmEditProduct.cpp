/*
 * Edits the catalogue's products one at a time in a five-tab dialog, with a navigator that walks
 * the rows of the products list. Show loads a product into the widgets and the Refresh methods
 * rebuild the heading, pictures, custom fields, files and navigator from it. SaveCurrent parses
 * every entry before writing any of them back, and runs before every move, add and close. Picture
 * names are kept in m_largeImage and m_thumbnail until a save, while custom-field and file changes
 * go to the data module at once. m_product, m_isNew and m_row describe the product shown, and
 * Abandon or a close clears m_product.
 */
#include "TfrmEditProduct.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDescriptionEditor.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TPageText.h"
#include "TPriceText.h"
#include "TProductPictures.h"
#include "TWindowKit.h"
#include "TdmCategories.h"
#include "TfrmCustomField.h"
#include "TfrmEditProductFilename.h"
#include "TfrmSelectCustomField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

// Opens on the information page until the merchant picks a different tab; the value is shared by
// every instance of the dialog.
int TfrmEditProduct::s_lastPage = TfrmEditProduct::InformationPage;

namespace {

// Side in pixels of the square preview labels on the pictures page.
constexpr int PictureSize = 200;

// Makes a right-aligned line edit no wider than 120 pixels, used for the price, weight and the
// three freight charges.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = Named<QLineEdit>(parent, name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    return edit;
}

// Label text with surrounding blanks and all trailing colons removed, for use as the field name in
// error messages; for example "Price::" gives "Price".
QString Caption(const QLabel* label)
{
    QString text = label->text().trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text;
}

QString WeightText(double weight)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(weight, 'f', QLocale::FloatingPointShortest);
}

// A weight in the merchant's locale: never below zero, a point taken too.
double RequireWeight(const QString& text, const QString& field)
{
    // An empty or blank entry is parsed as "0", so leaving the weight empty saves a weight of zero
    // instead of raising an error.
    const std::optional<TMoney> value = TPriceText().Parse(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
    if (!value)
        throw EQuorvisError(LangStr(5004).arg(text.trimmed(), field));
    return value->ToDouble();
}

} // namespace

// Builds all five tabs and the navigator, registers their captions, then shows either the given
// row or a new product.
TfrmEditProduct::TfrmEditProduct(QWidget* parent, TdmCategories& data, int row)
    : QDialog(parent), m_data(data), m_storeFolder(data.App().StoreFolder())
{
    setObjectName(QStringLiteral("TfrmEditProduct"));
    setModal(true);

    lblHeading = Named<QLabel>(this, "lblHeading");
    lblHeading->setTextFormat(Qt::PlainText);
    TWindowLook::MakeHeading(lblHeading);
    PageControl1 = Named<QTabWidget>(this, "PageControl1");

    // ---- product information
    auto* info = Named<QWidget>(PageControl1, "tabInformation");
    lblProductCode = Named<QLabel>(info, "lblProductCode");
    edtProductCode = Named<QLineEdit>(info, "edtProductCode");
    edtProductCode->setMaxLength(20);
    lblProductName = Named<QLabel>(info, "lblProductName");
    edtProductName = Named<QLineEdit>(info, "edtProductName");
    edtProductName->setMaxLength(250);
    connect(edtProductName, &QLineEdit::textEdited, this, &TfrmEditProduct::edtProductNameChange);
    lblPrice = Named<QLabel>(info, "lblPrice");
    edtPrice = NumberEdit(info, "edtPrice");
    lblTax = Named<QLabel>(info, "lblTax");
    cboTax = Named<QComboBox>(info, "cboTax");
    for (const auto& [id, name] : m_data.Taxes())
        cboTax->addItem(name, id);
    lblWeight = Named<QLabel>(info, "lblWeight");
    edtWeight = NumberEdit(info, "edtWeight");
    lblFreightCharges = Named<QLabel>(info, "lblFreightCharges");
    edtCharge1 = NumberEdit(info, "edtCharge1");
    edtCharge2 = NumberEdit(info, "edtCharge2");
    edtCharge3 = NumberEdit(info, "edtCharge3");
    chkEnabled = Named<QCheckBox>(info, "chkEnabled");
    chkDetPage = Named<QCheckBox>(info, "chkDetPage");
    chkUseColor = Named<QCheckBox>(info, "chkUseColor");
    chkUseSize = Named<QCheckBox>(info, "chkUseSize");
    // Buddies let each label's mnemonic move focus to its field; the freight charges label points
    // at the first of its three edits.
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblProductCode, edtProductCode}, {lblProductName, edtProductName},
                                {lblPrice, edtPrice}, {lblTax, cboTax}, {lblWeight, edtWeight}, {lblFreightCharges, edtCharge1}})
        label->setBuddy(field);
    auto* charges = new QHBoxLayout;
    charges->addWidget(edtCharge1);
    charges->addWidget(edtCharge2);
    charges->addWidget(edtCharge3);
    charges->addStretch();
    auto* infoForm = new QFormLayout(info);
    infoForm->addRow(lblProductCode, edtProductCode);
    infoForm->addRow(lblProductName, edtProductName);
    infoForm->addRow(lblPrice, edtPrice);
    infoForm->addRow(lblTax, cboTax);
    infoForm->addRow(lblWeight, edtWeight);
    infoForm->addRow(lblFreightCharges, charges);
    infoForm->addRow(chkEnabled);
    infoForm->addRow(chkDetPage);
    infoForm->addRow(chkUseColor);
    infoForm->addRow(chkUseSize);
    // Tabs are added with empty titles, which m_captions fills in later. They must be added in the
    // order of the Page enum, because AddTab, s_lastPage and setCurrentIndex all use those values
    // as tab indices.
    PageControl1->addTab(info, QString());

    // ---- descriptions
    auto* descriptions = Named<QWidget>(PageControl1, "tabDescriptions");
    fraWebPageEdit = TDescriptionEditor::Create(descriptions, 2);
    fraWebPageEdit->SetBaseFolder(m_storeFolder + QStringLiteral("HTML/"));
    auto* descriptionLayout = new QVBoxLayout(descriptions);
    descriptionLayout->addWidget(fraWebPageEdit);
    PageControl1->addTab(descriptions, QString());

    // ---- pictures
    auto* pictures = Named<QWidget>(PageControl1, "tabPictures");
    auto* pictureGrid = new QGridLayout(pictures);
    // Builds one column of the pictures grid: a heading in row 0, a fixed-size framed preview in
    // row 1, the stored file name in row 2 and the Choose and Clear buttons in row 3.
    auto picture = [&](int column, QLabel*& heading, const char* headingName, QLabel*& image, const char* imageName, QLabel*& file,
                       const char* fileName, QPushButton*& choose, const char* chooseName, QPushButton*& clear, const char* clearName) {
        heading = Named<QLabel>(pictures, headingName);
        image = Named<QLabel>(pictures, imageName);
        image->setFixedSize(PictureSize, PictureSize);
        image->setAlignment(Qt::AlignCenter);
        image->setFrameShape(QFrame::StyledPanel);
        image->setWordWrap(true);
        file = Named<QLabel>(pictures, fileName);
        file->setTextFormat(Qt::PlainText);
        file->setWordWrap(true);
        choose = Named<QPushButton>(pictures, chooseName);
        clear = Named<QPushButton>(pictures, clearName);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(choose);
        buttons->addWidget(clear);
        buttons->addStretch();
        pictureGrid->addWidget(heading, 0, column);
        pictureGrid->addWidget(image, 1, column);
        pictureGrid->addWidget(file, 2, column);
        pictureGrid->addLayout(buttons, 3, column);
    };
    picture(0, lblLargeImage, "lblLargeImage", imgLargeImage, "imgLargeImage", lblLargeImageFile, "lblLargeImageFile",
            btnChooseLargeImage, "btnChooseLargeImage", btnClearLargeImage, "btnClearLargeImage");
    picture(1, lblThumbnail, "lblThumbnail", imgThumbnail, "imgThumbnail", lblThumbnailFile, "lblThumbnailFile", btnChooseThumbnail,
            "btnChooseThumbnail", btnClearThumbnail, "btnClearThumbnail");
    // The stretch on the empty row 4 keeps both picture columns pressed to the top of the tab.
    pictureGrid->setRowStretch(4, 1);
    connect(btnChooseLargeImage, &QPushButton::clicked, this, &TfrmEditProduct::btnChooseLargeImageClick);
    connect(btnChooseThumbnail, &QPushButton::clicked, this, &TfrmEditProduct::btnChooseThumbnailClick);
    // Clearing only empties the pending name. The product keeps its picture until SaveCurrent
    // writes m_largeImage back.
    connect(btnClearLargeImage, &QPushButton::clicked, this, [this] {
        m_largeImage.clear();
        RefreshPictures();
    });
    connect(btnClearThumbnail, &QPushButton::clicked, this, [this] {
        m_thumbnail.clear();
        RefreshPictures();
    });
    PageControl1->addTab(pictures, QString());

    // ---- custom fields
    auto* fields = Named<QWidget>(PageControl1, "tabCustomFields");
    lblCustomFields = Named<QLabel>(fields, "lblCustomFields");
    lstCustomFields = Named<QListWidget>(fields, "lstCustomFields");
    btnNewField = Named<QPushButton>(fields, "btnNewField");
    btnExistingField = Named<QPushButton>(fields, "btnExistingField");
    btnEditField = Named<QPushButton>(fields, "btnEditField");
    btnRemoveField = Named<QPushButton>(fields, "btnRemoveField");
    connect(btnNewField, &QPushButton::clicked, this, &TfrmEditProduct::btnNewFieldClick);
    connect(btnExistingField, &QPushButton::clicked, this, &TfrmEditProduct::btnExistingFieldClick);
    connect(btnEditField, &QPushButton::clicked, this, &TfrmEditProduct::btnEditFieldClick);
    connect(btnRemoveField, &QPushButton::clicked, this, &TfrmEditProduct::btnRemoveFieldClick);
    // A double click on a field opens the same editor as the Edit button.
    connect(lstCustomFields, &QListWidget::itemDoubleClicked, this, &TfrmEditProduct::btnEditFieldClick);
    auto* fieldButtons = new QVBoxLayout;
    for (QPushButton* b : {btnNewField, btnExistingField, btnEditField, btnRemoveField})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch();
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(lstCustomFields, 1);
    fieldRow->addLayout(fieldButtons);
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->addWidget(lblCustomFields);
    fieldLayout->addLayout(fieldRow, 1);
    PageControl1->addTab(fields, QString());

    // ---- files
    auto* files = Named<QWidget>(PageControl1, "tabFiles");
    lblFiles = Named<QLabel>(files, "lblFiles");
    grdFiles = Named<QTableWidget>(files, "grdFiles");
    // Three columns: title, file name and type. The file's id is stored in the title cell for
    // CurrentFileID.
    grdFiles->setColumnCount(3);
    grdFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFiles->verticalHeader()->hide();
    grdFiles->horizontalHeader()->setStretchLastSection(true);
    btnInsertFile = Named<QPushButton>(files, "btnInsertFile");
    btnEditFile = Named<QPushButton>(files, "btnEditFile");
    btnDeleteFile = Named<QPushButton>(files, "btnDeleteFile");
    connect(btnInsertFile, &QPushButton::clicked, this, &TfrmEditProduct::btnInsertFileClick);
    connect(btnEditFile, &QPushButton::clicked, this, &TfrmEditProduct::btnEditFileClick);
    connect(btnDeleteFile, &QPushButton::clicked, this, &TfrmEditProduct::btnDeleteFileClick);
    connect(grdFiles, &QTableWidget::cellDoubleClicked, this, &TfrmEditProduct::btnEditFileClick);
    auto* fileButtons = new QVBoxLayout;
    for (QPushButton* b : {btnInsertFile, btnEditFile, btnDeleteFile})
        fileButtons->addWidget(b);
    fileButtons->addStretch();
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(grdFiles, 1);
    fileRow->addLayout(fileButtons);
    auto* fileLayout = new QVBoxLayout(files);
    fileLayout->addWidget(lblFiles);
    fileLayout->addLayout(fileRow, 1);
    PageControl1->addTab(files, QString());

    // ---- navigator
    btnPrevious = Named<QPushButton>(this, "btnPrevious");
    btnNext = Named<QPushButton>(this, "btnNext");
    btnAdd = Named<QPushButton>(this, "btnAdd");
    btnDelete = Named<QPushButton>(this, "btnDelete");
    btnClose = Named<QPushButton>(this, "btnClose");
    btnClose->setDefault(true);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmEditProduct::btnPreviousClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmEditProduct::btnNextClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmEditProduct::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmEditProduct::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmEditProduct::btnCloseClick);
    auto* navigator = new QHBoxLayout;
    for (QPushButton* b : {btnPrevious, btnNext, btnAdd, btnDelete})
        navigator->addWidget(b);
    navigator->addStretch();
    navigator->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(navigator);
    resize(720, 560);

    // Each entry links a widget or a callback to a text key, and Apply (called from
    // FormResourceManagerResourceChange) sets their texts. The same key can serve several widgets,
    // as the Choose and Clear pairs do.
    m_captions.AddTab(PageControl1, InformationPage, 5637);
    m_captions.AddTab(PageControl1, DescriptionsPage, 5638);
    m_captions.AddTab(PageControl1, PicturesPage, 5639);
    m_captions.AddTab(PageControl1, CustomFieldsPage, 5640);
    m_captions.AddTab(PageControl1, FilesPage, 5641);
    m_captions.Add(lblProductCode, 5642);
    m_captions.Add(lblProductName, 5643);
    m_captions.Add(lblPrice, 5644);
    m_captions.Add(lblTax, 5645);
    m_captions.Add(lblWeight, 5646);
    m_captions.Add(lblFreightCharges, 5647);
    m_captions.Add(chkEnabled, 5648);
    m_captions.Add(chkDetPage, 5649);
    m_captions.Add(chkUseColor, 5650);
    m_captions.Add(chkUseSize, 5651);
    // The description editor has two tabs. Both captions are set together, so only key 5652
    // triggers the call.
    m_captions.Add([this](const QString&) { fraWebPageEdit->SetTabCaptions({LangStr(5652), LangStr(5653)}); }, 5652);
    m_captions.Add(lblLargeImage, 5654);
    m_captions.Add(lblThumbnail, 5655);
    m_captions.Add(btnChooseLargeImage, 5656);
    m_captions.Add(btnChooseThumbnail, 5656);
    m_captions.Add(btnClearLargeImage, 5657);
    m_captions.Add(btnClearThumbnail, 5657);
    m_captions.Add(lblCustomFields, 5688);
    m_captions.Add(btnNewField, 5658);
    m_captions.Add(btnExistingField, 5659);
    m_captions.Add(btnEditField, 6);
    m_captions.Add(btnRemoveField, 7);
    m_captions.Add(lblFiles, 5689);
    m_captions.Add(btnInsertFile, 5);
    m_captions.Add(btnEditFile, 6);
    m_captions.Add(btnDeleteFile, 5663);
    // The text for key 5674 heads the title column; the other two headings are fetched directly.
    m_captions.Add([this](const QString& text) { grdFiles->setHorizontalHeaderLabels({text, LangStr(5673), LangStr(5675)}); }, 5674);
    m_captions.Add(btnPrevious, 5660);
    m_captions.Add(btnNext, 5661);
    m_captions.Add(btnAdd, 5662);
    m_captions.Add(btnDelete, 5663);
    m_captions.Add(btnClose, 205);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmEditProduct::FormResourceManagerResourceChange);
    // Called once here so the captions are in place before anything is shown. m_product is still
    // empty at this point, so the pictures are not refreshed.
    FormResourceManagerResourceChange();

    PageControl1->setCurrentIndex(s_lastPage);
    // Every tab change is remembered, so the next dialog opens on the same page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [](int page) { s_lastPage = page; });

    // A negative row means a new product. It is marked new, with row -1, which turns off Previous
    // and Next.
    if (row < 0) {
        TMessenger::Run([this] { Show(m_data.NewProduct(), true, -1); });
    } else {
        ShowRow(row);
    }
}

// btnCloseClick and a successful delete clear m_product, so the changes are given up only when the
// dialog goes away by another route.
TfrmEditProduct::~TfrmEditProduct()
{
    // Closed by its owner without Close: unsaved changes go.
    if (m_product)
        Abandon();
}

// Runs once from the constructor and again on each resource change. It reapplies every caption and
// the heading, and redraws the pictures so the "no picture" text follows the new language.
void TfrmEditProduct::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    RefreshHeading();
    if (m_product)
        RefreshPictures();
}

void TfrmEditProduct::ShowRow(int row)
{
    TMessenger::Run([this, row] { Show(m_data.Products().Items(row), false, row); });
}

// Swaps in the product and its state, then fills every widget from it. The pending picture names
// are reset from the product, so changes not yet saved to the previous product's pictures are lost
// here.
void TfrmEditProduct::Show(TRef<TProduct> product, bool isNew, int row)
{
    m_product = std::move(product);
    m_isNew = isNew;
    m_row = row;
    const TProduct& p = *m_product;
    const TPriceText prices;
    edtProductCode->setText(p.Code());
    edtProductName->setText(p.Name());
    edtPrice->setText(prices.Format(p.Cost()));
    // findData returns -1 when no tax matches the stored CostExTax value, which leaves the combo
    // box empty. SaveCurrent then keeps the stored value unchanged.
    const int tax = cboTax->findData(p.Field(QStringLiteral("CostExTax")).AsLargeInt());
    cboTax->setCurrentIndex(tax);
    edtWeight->setText(WeightText(p.PerUnitWeight()));
    edtCharge1->setText(prices.Format(p.PerUnitShippingCharge1()));
    edtCharge2->setText(prices.Format(p.PerUnitShippingCharge2()));
    edtCharge3->setText(prices.Format(p.PerUnitShippingCharge3()));
    chkEnabled->setChecked(p.Enabled());
    chkDetPage->setChecked(p.DetPage());
    chkUseColor->setChecked(p.UseColor());
    chkUseSize->setChecked(p.UseSize());
    // Ties the editor's text to this product's id. SaveCurrent writes the descriptions back only
    // while this key still matches.
    fraWebPageEdit->OwnerKey = QString::number(p.ID());
    fraWebPageEdit->SetText(0, p.ShortDescription());
    fraWebPageEdit->SetText(1, p.LongDescription());
    m_largeImage = p.LargeImage();
    m_thumbnail = p.Thumbnail();
    RefreshHeading();
    RefreshPictures();
    RefreshCustomFields();
    RefreshFiles();
    RefreshNavigator();
}

// An empty name shows a placeholder text, and the window title always copies the heading.
void TfrmEditProduct::RefreshHeading()
{
    const QString name = edtProductName->text();
    lblHeading->setText(name.isEmpty() ? LangStr(1075) : name);
    setWindowTitle(lblHeading->text());
}

void TfrmEditProduct::RefreshNavigator()
{
    const int count = m_data.Products().Count();
    btnPrevious->setEnabled(!m_isNew && m_row > 0);
    // Next also needs a real row (m_row >= 0) that is not the last one. For example, with 5
    // products and m_row 3, Next is enabled; with m_row 4 it is not.
    btnNext->setEnabled(!m_isNew && m_row >= 0 && m_row + 1 < count);
}

void TfrmEditProduct::edtProductNameChange()
{
    // A double quote would end the name inside the pages' HTML attributes.
    const QString typed = edtProductName->text();
    // Only the quotes left of the cursor move it. For example, with ab"c"d and the cursor at 5,
    // two quotes are removed before it, so the text becomes abcd and the cursor lands at 3, still
    // after the c.
    if (typed.contains(u'"')) {
        const int cursor = edtProductName->cursorPosition();
        const int removed = int(typed.left(cursor).count(u'"'));
        edtProductName->setText(QString(typed).remove(u'"'));
        edtProductName->setCursorPosition(cursor - removed);
    }
    RefreshHeading();
}

// Shows the stored picture name, or a placeholder when it is blank. It looks first in the product
// pictures and then among the store's images. An empty path or an unreadable file gives a null
// image, and the name is shown followed by "not found".
void TfrmEditProduct::ShowPicture(const QString& stored, QLabel* image, QLabel* caption)
{
    image->clear();
    caption->setText(stored);
    if (stored.trimmed().isEmpty()) {
        image->setText(LangStr(847));
        return;
    }
    QString file = TProductPictures::Locate(m_storeFolder, stored);
    if (file.isEmpty())
        file = TPageText::FindStoreImage(stored, m_storeFolder);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        image->setText(stored + QStringLiteral(" not found"));
        return;
    }
    // Scales to 196 pixels so the picture fits inside the label's frame, keeping its aspect ratio.
    image->setPixmap(QPixmap::fromImage(picture.scaled(PictureSize - 4, PictureSize - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmEditProduct::RefreshPictures()
{
    ShowPicture(m_largeImage, imgLargeImage, lblLargeImageFile);
    ShowPicture(m_thumbnail, imgThumbnail, lblThumbnailFile);
}

// Lists the fields linked to the product, each item carrying the field's id. The first field is
// selected, and Edit and Remove are enabled only when the list has an item.
void TfrmEditProduct::RefreshCustomFields()
{
    lstCustomFields->clear();
    TMessenger::Run([this] {
        // Here the flag is true, asking for the product's own fields; btnExistingFieldClick passes
        // false to get the fields offered for selection.
        for (const auto& [id, name] : m_data.CustomFieldsOf(m_product->ID(), true)) {
            auto* item = new QListWidgetItem(name, lstCustomFields);
            item->setData(Qt::UserRole, id);
        }
    });
    if (lstCustomFields->count() > 0)
        lstCustomFields->setCurrentRow(0);
    btnEditField->setEnabled(lstCustomFields->count() > 0);
    btnRemoveField->setEnabled(lstCustomFields->count() > 0);
}

void TfrmEditProduct::RefreshFiles()
{
    // Emptying the grid first means that if the load fails, the grid stays empty and Edit and
    // Delete stay disabled.
    grdFiles->setRowCount(0);
    TMessenger::Run([this] {
        TRef<TProductFiles> files = m_data.ProductFiles(m_product->ID());
        grdFiles->setRowCount(files->Count());
        for (int row = 0; row < files->Count(); ++row) {
            TRef<TProductFile> file = files->Items(row);
            auto* title = new QTableWidgetItem(file->Title());
            title->setData(Qt::UserRole, file->ID());
            grdFiles->setItem(row, 0, title);
            grdFiles->setItem(row, 1, new QTableWidgetItem(file->FileName()));
            grdFiles->setItem(row, 2, new QTableWidgetItem(file->FileType()));
        }
    });
    if (grdFiles->rowCount() > 0)
        grdFiles->selectRow(0);
    btnEditFile->setEnabled(grdFiles->rowCount() > 0);
    btnDeleteFile->setEnabled(grdFiles->rowCount() > 0);
}

// 0 means no field is selected; the callers treat it as nothing to do.
qint64 TfrmEditProduct::CurrentFieldID() const
{
    const QListWidgetItem* item = lstCustomFields->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// Reads the id from column 0 of the current row, or 0 when there is no current row or that cell is
// empty.
qint64 TfrmEditProduct::CurrentFileID() const
{
    const int row = grdFiles->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grdFiles->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// The product's edits are cancelled, and a new product is also dropped from the data module.
// m_product is cleared even if that work fails, so the destructor will not try again.
void TfrmEditProduct::Abandon()
{
    TMessenger::Run([this] {
        const qint64 id = m_product->ID();
        m_product->Cancel();
        if (m_isNew)
            m_data.ForgetUnsavedProduct(id);
    });
    m_product = TRef<TProduct>();
}

// With no product shown there is nothing to save, so the result is true and the caller goes on.
bool TfrmEditProduct::SaveCurrent()
{
    if (!m_product)
        return true;
    if (edtProductCode->text().trimmed().isEmpty()) {
        // An answer of true means Retry: the dialog jumps to the code field and the caller stops.
        // Cancel gives up the changes and lets the caller go on.
        if (TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(835), TMessenger::Answers::RetryCancel)) {
            PageControl1->setCurrentIndex(InformationPage);
            edtProductCode->setFocus();
            return false;
        }
        Abandon();
        return true;
    }
    const TPriceText prices;
    // All entries are parsed and checked before the first setter runs, so a refused value leaves
    // the product as it was.
    try {
        const TMoney price = prices.Require(edtPrice->text(), Caption(lblPrice));
        const double weight = RequireWeight(edtWeight->text(), Caption(lblWeight));
        std::array<TMoney, 3> charges;
        const std::array<QLineEdit*, 3> chargeEdits{edtCharge1, edtCharge2, edtCharge3};
        for (size_t i = 0; i < charges.size(); ++i) {
            const QString text = chargeEdits[i]->text().trimmed();
            // An empty charge is saved as a default TMoney, while any other text must parse as an
            // amount.
            charges[i] = text.isEmpty() ? TMoney() : prices.Require(text, Caption(lblFreightCharges));
        }
        TProduct& p = *m_product;
        p.SetCode(edtProductCode->text().trimmed());
        p.SetName(edtProductName->text());
        p.SetCost(price);
        if (cboTax->currentIndex() >= 0)
            p.Field(QStringLiteral("CostExTax")).SetValue(cboTax->currentData().toLongLong());
        p.SetPerUnitWeight(weight);
        p.SetPerUnitShippingCharge1(charges[0]);
        p.SetPerUnitShippingCharge2(charges[1]);
        p.SetPerUnitShippingCharge3(charges[2]);
        p.SetEnabled(chkEnabled->isChecked());
        p.SetDetPage(chkDetPage->isChecked());
        p.SetUseColor(chkUseColor->isChecked());
        p.SetUseSize(chkUseSize->isChecked());
        p.SetLargeImage(m_largeImage);
        p.SetThumbnail(m_thumbnail);
        if (fraWebPageEdit->OwnerKey == QString::number(p.ID())) {
            p.SetShortDescription(fraWebPageEdit->Text(0));
            p.SetLongDescription(fraWebPageEdit->Text(1));
        }
        // A failing save is caught below in the same way as a refused entry, so the product stays
        // shown with what was typed.
        m_data.SaveProduct(p);
    } catch (const std::exception& e) {
        // The dialog stays on the product, with what was typed.
        const auto* quorvis = dynamic_cast<const EQuorvisError*>(&e);
        // A Quorvis error shows its own message; any other exception shows its what() text.
        TMessenger::Current().Show(TMessenger::Kind::Error, quorvis ? quorvis->Message() : QString::fromStdString(e.what()));
        return false;
    }
    // Once saved, a new product becomes an ordinary one at the row the grid gives for its id,
    // which turns the navigator on.
    if (m_isNew) {
        m_isNew = false;
        m_row = m_data.Grid().RowOf(m_product->ID());
    }
    RefreshNavigator();
    return true;
}

void TfrmEditProduct::btnPreviousClick()
{
    // The row is read before SaveCurrent, which can reassign m_row when a new product is saved.
    const int row = m_row;
    if (!SaveCurrent())
        return;
    // Clamped at 0, so Previous from the first row shows it again.
    ShowRow(std::max(0, row - 1));
}

void TfrmEditProduct::btnNextClick()
{
    const int row = m_row;
    if (!SaveCurrent())
        return;
    // Clamped at the last row. For example, with 5 products and row 4, the dialog shows row 4
    // again.
    ShowRow(std::min(row + 1, m_data.Products().Count() - 1));
}

void TfrmEditProduct::btnAddClick()
{
    if (!SaveCurrent())
        return;
    // The new product opens on the information page with the cursor in the code field, since a
    // code is needed for it to be saved.
    TMessenger::Run([this] { Show(m_data.NewProduct(), true, -1); });
    PageControl1->setCurrentIndex(InformationPage);
    edtProductCode->setFocus();
}

void TfrmEditProduct::btnDeleteClick()
{
    // Nothing happens when no product is shown or the merchant answers No.
    if (!m_product || !TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(823), TMessenger::Answers::YesNo))
        return;
    if (m_isNew) {
        Abandon();
    } else {
        const qint64 id = m_product->ID();
        // If the delete fails, the dialog returns and keeps the product shown.
        if (!TMessenger::Run([this, id] { m_data.DeleteProduct(id); }))
            return;
        m_product = TRef<TProduct>();
    }
    const int count = m_data.Products().Count();
    // With no products left, the dialog closes as accepted.
    if (count == 0) {
        done(QDialog::Accepted);
        return;
    }
    // Stays on the same row, clamped to the products left. For example, deleting row 4 of 5 shows
    // row 3; a new product's row of -1 shows row 0.
    ShowRow(std::clamp(m_row, 0, count - 1));
}

void TfrmEditProduct::btnCloseClick()
{
    if (!SaveCurrent())
        return;
    // m_product is cleared before closing so the destructor does not give up the changes just
    // saved.
    m_product = TRef<TProduct>();
    done(QDialog::Accepted);
}

// Escape and the title-bar close go through the same path as Close, so the product is saved first.
// If the save is refused, the dialog stays open.
void TfrmEditProduct::reject()
{
    btnCloseClick();
}

void TfrmEditProduct::ChooseLargePicture(const QString& file)
{
    // The lambda captures by reference, so the import's results are written straight into the
    // pending names. If Import fails, both names keep their values.
    TMessenger::Run([&] {
        // A thumbnail is made from the large picture when the product has none.
        const TProductPictures::TImported imported = TProductPictures::Import(m_storeFolder, file, m_thumbnail.trimmed().isEmpty());
        m_largeImage = imported.picture;
        if (!imported.thumbnail.isEmpty())
            m_thumbnail = imported.thumbnail;
    });
    RefreshPictures();
}

void TfrmEditProduct::ChooseThumbnail(const QString& file)
{
    // Passing false means the chosen file is imported as the thumbnail only.
    TMessenger::Run([&] { m_thumbnail = TProductPictures::Import(m_storeFolder, file, false).picture; });
    RefreshPictures();
}

void TfrmEditProduct::btnChooseLargeImageClick()
{
    // An empty name means the merchant cancelled the file dialog.
    const QString file = QFileDialog::getOpenFileName(this, LangStr(5654), QString(), LangStr(5686));
    if (!file.isEmpty())
        ChooseLargePicture(file);
}

void TfrmEditProduct::btnChooseThumbnailClick()
{
    const QString file = QFileDialog::getOpenFileName(this, LangStr(5655), QString(), LangStr(5686));
    if (!file.isEmpty())
        ChooseThumbnail(file);
}

void TfrmEditProduct::btnNewFieldClick()
{
    TRef<TCustomField> field;
    // The new field is linked to the product only after its dialog is accepted.
    if (!TMessenger::Run([&] { field = m_data.NewCustomField(); }))
        return;
    TfrmCustomField dialog(this, field);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TMessenger::Run([&] { m_data.LinkCustomField(m_product->ID(), field->ID()); });
    RefreshCustomFields();
}

void TfrmEditProduct::btnExistingFieldClick()
{
    QList<QPair<qint64, QString>> available;
    TMessenger::Run([&] { available = m_data.CustomFieldsOf(m_product->ID(), false); });
    TfrmSelectCustomField dialog(this, available);
    // A Chosen() value of 0 means no field was picked, even when the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen() == 0)
        return;
    TMessenger::Run([&] { m_data.LinkCustomField(m_product->ID(), dialog.Chosen()); });
    RefreshCustomFields();
}

void TfrmEditProduct::btnEditFieldClick()
{
    const qint64 id = CurrentFieldID();
    if (id == 0)
        return;
    TRef<TCustomField> field;
    if (!TMessenger::Run([&] { field = m_data.CustomField(id); }))
        return;
    // The list is refreshed whatever the dialog returns, since an edited name shows up in the
    // list.
    TfrmCustomField dialog(this, field);
    dialog.exec();
    RefreshCustomFields();
}

void TfrmEditProduct::btnRemoveFieldClick()
{
    const qint64 id = CurrentFieldID();
    // The field is only unlinked from this product; the confirmation comes first.
    if (id == 0 || !TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(868), TMessenger::Answers::YesNo))
        return;
    TMessenger::Run([&] { m_data.UnlinkCustomField(m_product->ID(), id); });
    RefreshCustomFields();
}

void TfrmEditProduct::btnInsertFileClick()
{
    TRef<TProductFile> file;
    // The new file record is created through the product's file list before its dialog opens. The
    // grid is refreshed after the dialog closes, however it ends.
    if (!TMessenger::Run([&] { file = m_data.ProductFiles(m_product->ID())->NewProductFile(); }))
        return;
    TfrmEditProductFilename dialog(this, file);
    dialog.exec();
    RefreshFiles();
}

void TfrmEditProduct::btnEditFileClick()
{
    const qint64 id = CurrentFileID();
    if (id == 0)
        return;
    TRef<TProductFile> file;
    // The file is looked up by the id read from the selected grid row.
    if (!TMessenger::Run([&] { file = m_data.ProductFiles(m_product->ID())->ItemByID(id); }))
        return;
    TfrmEditProductFilename dialog(this, file);
    dialog.exec();
    RefreshFiles();
}

void TfrmEditProduct::btnDeleteFileClick()
{
    const qint64 id = CurrentFileID();
    // The file is deleted through the data module by its id, and the grid is then rebuilt.
    if (id == 0 || !TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(836), TMessenger::Answers::YesNo))
        return;
    TMessenger::Run([&] { m_data.DeleteProductFile(id); });
    RefreshFiles();
}
