#pragma once

#include "TProduct.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TDescriptionEditor;
class TFormResourceManager;
class TdmCategories;

// A product with its descriptions, pictures, custom fields and files, and a
// navigator over the products the catalogue window shows (previous, next,
// add, delete). The product is saved before every move, add and close; a
// product without a code is not saved (the merchant enters one, or gives up
// the changes).
class TfrmEditProduct : public QDialog
{
    Q_OBJECT

public:
    enum Page { InformationPage, DescriptionsPage, PicturesPage, CustomFieldsPage, FilesPage };

    // Opens on the row of the window's products, or on a new product for -1.
    TfrmEditProduct(QWidget* parent, TdmCategories& data, int row);
    ~TfrmEditProduct() override;

    // The product shown.
    TProduct& Product() const { return *m_product; }
    bool IsNew() const { return m_isNew; }

    // Saves the product shown. False when it stays unsaved: no code and the
    // merchant chose Retry, or a value was refused (said so). With no code and
    // Cancel the changes are given up and the result is true.
    bool SaveCurrent();
    // Chooses a picture file for the large picture or the thumbnail, as the
    // picture dialog does.
    void ChooseLargePicture(const QString& file);
    void ChooseThumbnail(const QString& file);

    QLabel* lblHeading = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* lblProductCode = nullptr;
    QLineEdit* edtProductCode = nullptr;
    QLabel* lblProductName = nullptr;
    QLineEdit* edtProductName = nullptr;
    QLabel* lblPrice = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLabel* lblTax = nullptr;
    QComboBox* cboTax = nullptr;
    QLabel* lblWeight = nullptr;
    QLineEdit* edtWeight = nullptr;
    QLabel* lblFreightCharges = nullptr;
    QLineEdit* edtCharge1 = nullptr;
    QLineEdit* edtCharge2 = nullptr;
    QLineEdit* edtCharge3 = nullptr;
    QCheckBox* chkEnabled = nullptr;
    QCheckBox* chkDetPage = nullptr;
    QCheckBox* chkUseColor = nullptr;
    QCheckBox* chkUseSize = nullptr;
    TDescriptionEditor* fraWebPageEdit = nullptr;
    QLabel* lblLargeImage = nullptr;
    QLabel* imgLargeImage = nullptr;
    QLabel* lblLargeImageFile = nullptr;
    QPushButton* btnChooseLargeImage = nullptr;
    QPushButton* btnClearLargeImage = nullptr;
    QLabel* lblThumbnail = nullptr;
    QLabel* imgThumbnail = nullptr;
    QLabel* lblThumbnailFile = nullptr;
    QPushButton* btnChooseThumbnail = nullptr;
    QPushButton* btnClearThumbnail = nullptr;
    QLabel* lblCustomFields = nullptr;
    QListWidget* lstCustomFields = nullptr;
    QPushButton* btnNewField = nullptr;
    QPushButton* btnExistingField = nullptr;
    QPushButton* btnEditField = nullptr;
    QPushButton* btnRemoveField = nullptr;
    QLabel* lblFiles = nullptr;
    QTableWidget* grdFiles = nullptr;
    QPushButton* btnInsertFile = nullptr;
    QPushButton* btnEditFile = nullptr;
    QPushButton* btnDeleteFile = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void Show(TRef<TProduct> product, bool isNew, int row);
    void ShowRow(int row);
    void RefreshHeading();
    void RefreshNavigator();
    void RefreshPictures();
    void ShowPicture(const QString& stored, QLabel* image, QLabel* caption);
    void RefreshCustomFields();
    void RefreshFiles();
    // Gives up the unsaved changes of the product shown.
    void Abandon();
    qint64 CurrentFieldID() const;
    qint64 CurrentFileID() const;

    void edtProductNameChange();
    void btnPreviousClick();
    void btnNextClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnCloseClick();
    void btnChooseLargeImageClick();
    void btnChooseThumbnailClick();
    void btnNewFieldClick();
    void btnExistingFieldClick();
    void btnEditFieldClick();
    void btnRemoveFieldClick();
    void btnInsertFileClick();
    void btnEditFileClick();
    void btnDeleteFileClick();

    TdmCategories& m_data;
    TRef<TProduct> m_product;
    bool m_isNew = false;
    int m_row = -1;
    QString m_largeImage;
    QString m_thumbnail;
    QString m_storeFolder;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
    // The page the merchant last used, shown at the next opening.
    static int s_lastPage;
};
