#pragma once

#include "TImageResizer.h"
#include "TWindowKit.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TAdvancedImage;
class TAdvancedPanelImage;

// The image resizer: one picture (Generate) or a folder of pictures (Batch)
// into a thumbnail and a large image in the destination folder. The settings
// are read from the resizer's settings file when the window is made and
// written back when it goes.
class TImageResizerForm : public QDialog
{
    Q_OBJECT

public:
    explicit TImageResizerForm(QWidget* parent = nullptr);
    ~TImageResizerForm() override;

    // Answers in place of the picture and folder dialogs (tests): given the
    // folder the dialog would start in, returns the choice, empty for Cancel.
    // Cleared with an empty function.
    using TChooser = std::function<QString(QWidget* owner, const QString& start)>;
    static void SetPictureChooser(TChooser chooser);
    static void SetFolderChooser(TChooser chooser);

    // Shows the picture in the preview and its name, in lower case, as the
    // output name. False, with the reason shown, when it is no picture.
    bool SelectPicture(const QString& file);
    // The settings as the controls hold them.
    TResizerSettings Settings() const;
    // What the last Generate or Batch wrote and what it could not do.
    const QStringList& Results() const { return m_results; }
    void ShowResults(const QStringList& lines);

    TAdvancedPanelImage* pnlPreview = nullptr;
    TAdvancedImage* imgPreview = nullptr;
    QPushButton* btnSelectPicture = nullptr;
    QLabel* lblOutputName = nullptr;
    QLineEdit* edtOutputName = nullptr;

    QGroupBox* grpThumbnail = nullptr;
    QLabel* lblThumbWidth = nullptr;
    QSlider* trkThumbWidth = nullptr;
    QLabel* lblThumbHeight = nullptr;
    QSlider* trkThumbHeight = nullptr;
    QLabel* pnlThumbSample = nullptr;
    QLabel* lblThumbFormat = nullptr;
    QComboBox* cboThumbFormat = nullptr;
    QCheckBox* chkThumbAspect = nullptr;
    QLabel* lblThumbBorder = nullptr;
    QSpinBox* edtThumbBorder = nullptr;
    QPushButton* btnThumbColour = nullptr;
    QGroupBox* grpThumbQuality = nullptr;
    QSlider* trkThumbQuality = nullptr;

    QGroupBox* grpLarge = nullptr;
    QGroupBox* grpLargeSize = nullptr;
    QRadioButton* rdoLarge480 = nullptr;
    QRadioButton* rdoLarge640 = nullptr;
    QRadioButton* rdoLargeUnscaled = nullptr;
    QLabel* lblLargeFormat = nullptr;
    QComboBox* cboLargeFormat = nullptr;
    QCheckBox* chkLargeAspect = nullptr;
    QLabel* lblLargeBorder = nullptr;
    QSpinBox* edtLargeBorder = nullptr;
    QPushButton* btnLargeColour = nullptr;
    QGroupBox* grpLargeQuality = nullptr;
    QSlider* trkLargeQuality = nullptr;

    QLabel* lblDestination = nullptr;
    QLineEdit* edtDestination = nullptr;
    QPushButton* btnDestination = nullptr;
    QPushButton* btnOpenDestination = nullptr;
    QListWidget* lstResults = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnBatch = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void FormResourceManagerResourceChange();
    void ShowSettings(const TResizerSettings& settings);
    void UpdateSample();
    void UpdateQualityCaptions();
    void ChooseColour(QPushButton* button);
    void btnSelectPictureClick();
    void btnDestinationClick();
    void btnOpenDestinationClick();
    void btnGenerateClick();
    void btnBatchClick();
    bool OutputChosen();

    TCaptionTable m_captions;
    QString m_pictureFile;
    QString m_source;
    QString m_batchSource;
    QRgb m_thumbColour = 0xFF000000;
    QRgb m_largeColour = 0xFF000000;
    QStringList m_results;
};
