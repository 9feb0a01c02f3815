/*
 * Runs a dialog that makes thumbnail and large copies of pictures. The constructor builds named
 * widgets, lays them out, registers captions, wires buttons and shows the stored settings; the
 * destructor saves them again. Settings and ShowSettings convert between the widgets plus a few
 * members and TResizerSettings. Generate writes outputs for the one picture in the preview. Batch
 * asks for a folder and resizes it under a status window. Two process-wide chooser hooks, when
 * set, replace the file and folder dialogs.
 */
#include "TImageResizerForm.h"

#include "EQuorvisError.h"
#include "TAdvancedImage.h"
#include "TAdvancedPanelImage.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TStatusProgress.h"
#include "TUserSettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Function-local statics are made on first use and shared by every form; while one is empty, the
// standard dialog is used.
TImageResizerForm::TChooser& PictureChooser()
{
    static TImageResizerForm::TChooser chooser;
    return chooser;
}

TImageResizerForm::TChooser& FolderChooser()
{
    static TImageResizerForm::TChooser chooser;
    return chooser;
}

QString AskForFolder(QWidget* owner, const QString& title, const QString& start)
{
    // A chooser set through the hook gets the owner and start folder only; the title is not passed
    // to it.
    if (FolderChooser())
        return FolderChooser()(owner, start);
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

// The resizer's caption in the status window until the first picture is named.
class TCaptionedProgress : public TProgress
{
public:
    // The inner progress is held by reference and must outlive this wrapper; in btnBatchClick both
    // live in one block, with the inner one declared first.
    TCaptionedProgress(TProgress& inner, QString caption) : m_inner(inner), m_caption(std::move(caption)) {}
    void Start(const QString& caption, int maximum, bool cancellable) override
    {
        // An empty caption keeps the current one, so a Start with no caption shows the resizer's
        // caption; a given caption also replaces it for later Starts.
        if (!caption.isEmpty())
            m_caption = caption;
        m_inner.Start(m_caption, maximum, cancellable);
    }
    void SetMaximum(int maximum) override { m_inner.SetMaximum(maximum); }
    void SetPosition(int position) override { m_inner.SetPosition(position); }
    void Step(int by) override { m_inner.Step(by); }
    void SetText(const QString& text) override { m_inner.SetText(text); }
    bool Cancelled() const override { return m_inner.Cancelled(); }
    void Finish() override { m_inner.Finish(); }

private:
    TProgress& m_inner;
    QString m_caption;
};

void ShowColour(QPushButton* button, QRgb colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(QColor(colour));
    button->setIcon(QIcon(swatch));
}

// A message box shows the first problems; the list in the window holds them all.
QString FirstLines(const QStringList& lines)
{
    // With 12 problems, the first 10 are joined by newlines and a line of "..." follows.
    constexpr int Shown = 10;
    QString text = lines.mid(0, Shown).join(u'\n');
    if (lines.size() > Shown)
        text += QStringLiteral("\n...");
    return text;
}

} // namespace

void TImageResizerForm::SetPictureChooser(TChooser chooser)
{
    // Replacing the static affects every form, including ones already open.
    PictureChooser() = std::move(chooser);
}

void TImageResizerForm::SetFolderChooser(TChooser chooser)
{
    FolderChooser() = std::move(chooser);
}

TImageResizerForm::TImageResizerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImageResizerForm"));

    pnlPreview = Named<TAdvancedPanelImage>(this, "pnlPreview");
    pnlPreview->setMinimumSize(264, 204);
    imgPreview = pnlPreview->Image();
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->SetProportional(true);
    imgPreview->SetAccurateResize(true);
    imgPreview->SetCentred(true);
    imgPreview->SetZoom(true);
    // The dark grey window colour shows only because the panel is set to fill its background.
    QPalette dark = pnlPreview->palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    pnlPreview->setAutoFillBackground(true);
    pnlPreview->setPalette(dark);
    btnSelectPicture = Named<QPushButton>(this, "btnSelectPicture");
    lblOutputName = Named<QLabel>(this, "lblOutputName");
    edtOutputName = Named<QLineEdit>(this, "edtOutputName");
    lblOutputName->setBuddy(edtOutputName);

    auto slider = [this](const char* name, int low, int high) {
        auto* s = Named<QSlider>(this, name);
        s->setOrientation(Qt::Horizontal);
        s->setRange(low, high);
        return s;
    };
    auto formats = [this](const char* name) {
        auto* c = Named<QComboBox>(this, name);
        // The combo index is cast to TPictureFormat in Settings and set from it in ShowSettings,
        // so item order must match the enum's order.
        c->addItems({QStringLiteral("JPG"), QStringLiteral("GIF")});
        return c;
    };
    auto border = [this](const char* name) {
        auto* s = Named<QSpinBox>(this, name);
        // Both border fields share the range 0 to MaxBorder.
        s->setRange(0, TResizerSettings::MaxBorder);
        return s;
    };

    grpThumbnail = Named<QGroupBox>(this, "grpThumbnail");
    grpThumbnail->setCheckable(true);
    lblThumbWidth = Named<QLabel>(this, "lblThumbWidth");
    // The slider ranges come from TResizerSettings, so stored values outside them are limited by
    // the slider when shown.
    trkThumbWidth = slider("trkThumbWidth", TResizerSettings::MinThumbWidth, TResizerSettings::MaxThumbWidth);
    lblThumbHeight = Named<QLabel>(this, "lblThumbHeight");
    trkThumbHeight = slider("trkThumbHeight", TResizerSettings::MinThumbHeight, TResizerSettings::MaxThumbHeight);
    pnlThumbSample = Named<QLabel>(this, "pnlThumbSample");
    pnlThumbSample->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlThumbSample->setAlignment(Qt::AlignCenter);
    lblThumbFormat = Named<QLabel>(this, "lblThumbFormat");
    cboThumbFormat = formats("cboThumbFormat");
    chkThumbAspect = Named<QCheckBox>(this, "chkThumbAspect");
    lblThumbBorder = Named<QLabel>(this, "lblThumbBorder");
    edtThumbBorder = border("edtThumbBorder");
    btnThumbColour = Named<QPushButton>(this, "btnThumbColour");
    grpThumbQuality = Named<QGroupBox>(this, "grpThumbQuality");
    trkThumbQuality = slider("trkThumbQuality", 1, 100);

    grpLarge = Named<QGroupBox>(this, "grpLarge");
    grpLarge->setCheckable(true);
    grpLargeSize = Named<QGroupBox>(this, "grpLargeSize");
    rdoLarge480 = Named<QRadioButton>(this, "rdoLarge480");
    rdoLarge640 = Named<QRadioButton>(this, "rdoLarge640");
    rdoLargeUnscaled = Named<QRadioButton>(this, "rdoLargeUnscaled");
    lblLargeFormat = Named<QLabel>(this, "lblLargeFormat");
    cboLargeFormat = formats("cboLargeFormat");
    chkLargeAspect = Named<QCheckBox>(this, "chkLargeAspect");
    lblLargeBorder = Named<QLabel>(this, "lblLargeBorder");
    edtLargeBorder = border("edtLargeBorder");
    btnLargeColour = Named<QPushButton>(this, "btnLargeColour");
    grpLargeQuality = Named<QGroupBox>(this, "grpLargeQuality");
    trkLargeQuality = slider("trkLargeQuality", 1, 100);

    lblDestination = Named<QLabel>(this, "lblDestination");
    edtDestination = Named<QLineEdit>(this, "edtDestination");
    lblDestination->setBuddy(edtDestination);
    btnDestination = Named<QPushButton>(this, "btnDestination");
    btnOpenDestination = Named<QPushButton>(this, "btnOpenDestination");
    lstResults = Named<QListWidget>(this, "lstResults");
    lstResults->setMinimumHeight(60);
    btnGenerate = Named<QPushButton>(this, "btnGenerate");
    btnGenerate->setDefault(true);
    btnBatch = Named<QPushButton>(this, "btnBatch");
    btnClose = Named<QPushButton>(this, "btnClose");

    // Layout: the picture and its name on the left, the two outputs on the right.
    auto* left = new QVBoxLayout;
    left->addWidget(pnlPreview, 1);
    left->addWidget(btnSelectPicture);
    auto* name = new QHBoxLayout;
    name->addWidget(lblOutputName);
    name->addWidget(edtOutputName, 1);
    left->addLayout(name);
    left->addWidget(lstResults);

    // Each output group gets three rows starting at row: format and aspect, then border and
    // colour, then the quality box across all four columns.
    auto outputRows = [](QGridLayout* grid, int row, QLabel* formatLabel, QComboBox* format, QCheckBox* aspect,
                         QLabel* borderLabel, QSpinBox* borderField, QPushButton* colour, QGroupBox* quality,
                         QSlider* qualitySlider) {
        grid->addWidget(formatLabel, row, 0);
        grid->addWidget(format, row, 1);
        grid->addWidget(aspect, row, 2, 1, 2);
        grid->addWidget(borderLabel, row + 1, 0);
        grid->addWidget(borderField, row + 1, 1);
        grid->addWidget(colour, row + 1, 2, 1, 2);
        auto* q = new QVBoxLayout(quality);
        q->addWidget(qualitySlider);
        grid->addWidget(quality, row + 2, 0, 1, 4);
    };
    auto* thumb = new QGridLayout(grpThumbnail);
    thumb->addWidget(lblThumbWidth, 0, 0);
    thumb->addWidget(trkThumbWidth, 0, 1, 1, 2);
    thumb->addWidget(lblThumbHeight, 1, 0);
    thumb->addWidget(trkThumbHeight, 1, 1, 1, 2);
    // The sample box spans the two slider rows in the fourth column.
    thumb->addWidget(pnlThumbSample, 0, 3, 2, 1, Qt::AlignCenter);
    outputRows(thumb, 2, lblThumbFormat, cboThumbFormat, chkThumbAspect, lblThumbBorder, edtThumbBorder, btnThumbColour,
               grpThumbQuality, trkThumbQuality);
    auto* large = new QGridLayout(grpLarge);
    auto* sizes = new QHBoxLayout(grpLargeSize);
    sizes->addWidget(rdoLarge480);
    sizes->addWidget(rdoLarge640);
    sizes->addWidget(rdoLargeUnscaled);
    large->addWidget(grpLargeSize, 0, 0, 1, 4);
    outputRows(large, 1, lblLargeFormat, cboLargeFormat, chkLargeAspect, lblLargeBorder, edtLargeBorder, btnLargeColour,
               grpLargeQuality, trkLargeQuality);
    auto* right = new QVBoxLayout;
    right->addWidget(grpThumbnail);
    right->addWidget(grpLarge);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto* destination = new QHBoxLayout;
    destination->addWidget(lblDestination);
    destination->addWidget(edtDestination, 1);
    destination->addWidget(btnDestination);
    destination->addWidget(btnOpenDestination);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGenerate);
    buttons->addWidget(btnBatch);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(destination);
    layout->addLayout(buttons);

    // The numbers are LangStr text ids; paired controls in the two groups share the same id.
    Caption(m_captions, this, 5900);
    Caption(m_captions, btnSelectPicture, 5901);
    m_captions.Add(lblOutputName, 5903);
    Caption(m_captions, grpThumbnail, 5904);
    Caption(m_captions, grpLarge, 5905);
    m_captions.Add(lblThumbWidth, 5906);
    m_captions.Add(lblThumbHeight, 5907);
    m_captions.Add(lblThumbFormat, 5908);
    m_captions.Add(lblLargeFormat, 5908);
    Caption(m_captions, chkThumbAspect, 5909);
    Caption(m_captions, chkLargeAspect, 5909);
    m_captions.Add(lblThumbBorder, 5910);
    m_captions.Add(lblLargeBorder, 5910);
    Caption(m_captions, btnThumbColour, 5911);
    Caption(m_captions, btnLargeColour, 5911);
    Caption(m_captions, grpLargeSize, 5928);
    Caption(m_captions, rdoLarge480, 5912);
    Caption(m_captions, rdoLarge640, 5913);
    Caption(m_captions, rdoLargeUnscaled, 5914);
    m_captions.Add(lblDestination, 5915);
    Caption(m_captions, btnDestination, 278);
    Caption(m_captions, btnOpenDestination, 5916);
    Caption(m_captions, btnGenerate, 476);
    Caption(m_captions, btnBatch, 5902);
    Caption(m_captions, btnClose, 205);
    // Captions are reapplied on each language change, and once here so the form starts with text.
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();

    connect(trkThumbWidth, &QSlider::valueChanged, this, &TImageResizerForm::UpdateSample);
    connect(trkThumbHeight, &QSlider::valueChanged, this, &TImageResizerForm::UpdateSample);
    connect(trkThumbQuality, &QSlider::valueChanged, this, &TImageResizerForm::UpdateQualityCaptions);
    connect(trkLargeQuality, &QSlider::valueChanged, this, &TImageResizerForm::UpdateQualityCaptions);
    connect(btnThumbColour, &QPushButton::clicked, this, [this] { ChooseColour(btnThumbColour); });
    connect(btnLargeColour, &QPushButton::clicked, this, [this] { ChooseColour(btnLargeColour); });
    // The action buttons run their handlers through TMessenger::Run; the colour buttons and Close
    // call directly.
    connect(btnSelectPicture, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnSelectPictureClick(); }); });
    connect(btnDestination, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnDestinationClick(); }); });
    connect(btnOpenDestination, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnOpenDestinationClick(); }); });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnGenerateClick(); }); });
    connect(btnBatch, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnBatchClick(); }); });
    // Close accepts the dialog; the destructor saves the settings however the dialog ends.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Loading comes after the connections, so setting the sliders runs UpdateSample; ShowSettings
    // still calls it itself, because Qt emits valueChanged only when a value actually changes.
    const TUserSettings stored(TResizerSettings::DefaultFileName());
    ShowSettings(TResizerSettings::Load(stored, TProgramFolders::ProgramFolder()));
}

TImageResizerForm::~TImageResizerForm()
{
    // The settings outlive the window, whichever way it was closed; a file
    // that cannot be written costs them, never the pictures.
    try {
        // Settings reads the widgets, which still exist here: Qt deletes child widgets only in the
        // base destructor, after this body.
        TUserSettings stored(TResizerSettings::DefaultFileName());
        Settings().Save(stored);
        stored.Sync();
    } catch (const std::exception&) {
    }
}

void TImageResizerForm::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // The preview shows text 5917 as its caption while it has no picture.
    imgPreview->SetCaption(LangStr(5917));
    // Quality titles hold translated text as well as the value, so they are rebuilt on a language
    // change.
    UpdateQualityCaptions();
}

void TImageResizerForm::ShowSettings(const TResizerSettings& s)
{
    // The two source folders live only in members; no widget shows them.
    m_source = s.source;
    m_batchSource = s.batchSource;
    // The destination is shown with native separators. Settings reads the trimmed text back
    // unchanged, and the generate and batch handlers convert it back.
    edtDestination->setText(QDir::toNativeSeparators(s.destination));
    trkThumbWidth->setValue(s.thumbBox.width());
    trkThumbHeight->setValue(s.thumbBox.height());
    grpThumbnail->setChecked(s.thumbnail.required);
    cboThumbFormat->setCurrentIndex(int(s.thumbnail.format));
    chkThumbAspect->setChecked(s.thumbnail.keepProportions);
    edtThumbBorder->setValue(s.thumbnail.borderThickness);
    m_thumbColour = s.thumbnail.borderColour;
    trkThumbQuality->setValue(s.thumbnail.quality);
    grpLarge->setChecked(s.large.required);
    cboLargeFormat->setCurrentIndex(int(s.large.format));
    chkLargeAspect->setChecked(s.large.keepProportions);
    edtLargeBorder->setValue(s.large.borderThickness);
    m_largeColour = s.large.borderColour;
    trkLargeQuality->setValue(s.large.quality);
    // Exactly one radio button is checked for each listed size.
    switch (s.largeSize) {
    case TResizerSettings::LargeSize::Box480x360:
        rdoLarge480->setChecked(true);
        break;
    case TResizerSettings::LargeSize::Box640x480:
        rdoLarge640->setChecked(true);
        break;
    case TResizerSettings::LargeSize::Unscaled:
        rdoLargeUnscaled->setChecked(true);
        break;
    }
    ShowColour(btnThumbColour, m_thumbColour);
    ShowColour(btnLargeColour, m_largeColour);
    UpdateSample();
    UpdateQualityCaptions();
}

TResizerSettings TImageResizerForm::Settings() const
{
    TResizerSettings s;
    s.source = m_source;
    s.batchSource = m_batchSource;
    s.destination = edtDestination->text().trimmed();
    s.thumbBox = QSize(trkThumbWidth->value(), trkThumbHeight->value());
    s.thumbnail.required = grpThumbnail->isChecked();
    s.thumbnail.format = TPictureFormat(cboThumbFormat->currentIndex());
    s.thumbnail.keepProportions = chkThumbAspect->isChecked();
    s.thumbnail.borderThickness = edtThumbBorder->value();
    s.thumbnail.borderColour = m_thumbColour;
    s.thumbnail.quality = trkThumbQuality->value();
    s.large.required = grpLarge->isChecked();
    s.large.format = TPictureFormat(cboLargeFormat->currentIndex());
    s.large.keepProportions = chkLargeAspect->isChecked();
    s.large.borderThickness = edtLargeBorder->value();
    s.large.borderColour = m_largeColour;
    s.large.quality = trkLargeQuality->value();
    // The 640 button maps to Box640x480 and the unscaled button to Unscaled; any other state,
    // including none checked, maps to Box480x360.
    s.largeSize = rdoLarge640->isChecked()          ? TResizerSettings::LargeSize::Box640x480
                  : rdoLargeUnscaled->isChecked()   ? TResizerSettings::LargeSize::Unscaled
                                                    : TResizerSettings::LargeSize::Box480x360;
    s.Clamp();
    return s;
}

void TImageResizerForm::UpdateSample()
{
    const int w = trkThumbWidth->value(), h = trkThumbHeight->value();
    // The sample is drawn at half size: 160 by 120 gives an 80x60 box reading "160 x 120".
    pnlThumbSample->setFixedSize(w / 2, h / 2);
    pnlThumbSample->setText(QStringLiteral("%1 x %2").arg(w).arg(h));
}

void TImageResizerForm::UpdateQualityCaptions()
{
    // Each title is text 1472 followed by the value and a percent sign, such as "Quality 75%" in
    // an English text set.
    grpThumbQuality->setTitle(QStringLiteral("%1 %2%").arg(LangStr(1472)).arg(trkThumbQuality->value()));
    grpLargeQuality->setTitle(QStringLiteral("%1 %2%").arg(LangStr(1472)).arg(trkLargeQuality->value()));
}

void TImageResizerForm::ChooseColour(QPushButton* button)
{
    // The button pointer picks which colour is edited; anything other than the thumbnail button
    // edits the large colour.
    QRgb& colour = button == btnThumbColour ? m_thumbColour : m_largeColour;
    const QColor chosen = QColorDialog::getColor(QColor(colour), this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled dialog returns an invalid colour, and nothing changes.
    if (!chosen.isValid())
        return;
    colour = chosen.rgb();
    ShowColour(button, colour);
}

bool TImageResizerForm::SelectPicture(const QString& file)
{
    QString error;
    // A load failure shows text 1333, followed by the loader's message when it gave one.
    const QImage picture = TImageResizer::LoadPicture(file, &error);
    if (picture.isNull()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning,
                                   error.isEmpty() ? LangStr(1333) : LangStr(1333) + QStringLiteral("\n\n") + error);
        return false;
    }
    // Only on success are the file, source folder, preview and name replaced; a failed load leaves
    // the previous picture in place.
    m_pictureFile = file;
    m_source = QFileInfo(file).absolutePath();
    imgPreview->SetPicture(picture);
    imgPreview->setToolTip(QDir::toNativeSeparators(file));
    // The default output name is the lowercased complete base name, so "Holiday.Beach.JPG" gives
    // "holiday.beach".
    edtOutputName->setText(QFileInfo(file).completeBaseName().toLower());
    return true;
}

void TImageResizerForm::btnSelectPictureClick()
{
    // Browsing starts in the last picture's folder, or in the program folder before any picture
    // was chosen.
    const QString start = m_source.isEmpty() ? TProgramFolders::ProgramFolder() : m_source;
    QString file;
    if (PictureChooser()) {
        file = PictureChooser()(this, start);
    } else {
        file = QFileDialog::getOpenFileName(
            this, QString(), start,
            QStringLiteral("All (*.gif *.jpg *.bmp);;CompuServe GIF Image (*.gif);;GIF Image (*.gif);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)"),
            nullptr, QFileDialog::DontUseNativeDialog);
    }
    // A cancelled dialog or chooser returns an empty name, and nothing happens.
    if (!file.isEmpty())
        SelectPicture(file);
}

void TImageResizerForm::btnDestinationClick()
{
    // Browsing starts from whatever folder text is in the field now.
    const QString folder = AskForFolder(this, LangStr(5919), edtDestination->text().trimmed());
    if (!folder.isEmpty())
        edtDestination->setText(QDir::toNativeSeparators(folder));
}

void TImageResizerForm::btnOpenDestinationClick()
{
    const QString folder = edtDestination->text().trimmed();
    // An empty field or a path that is not a directory shows information text 1332 instead of
    // opening anything.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1332));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

void TImageResizerForm::btnGenerateClick()
{
    // The checks run in order: destination, picture, at least one output, then name. The first
    // that fails shows its message and stops.
    const QString destination = QDir::fromNativeSeparators(edtDestination->text().trimmed());
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1332));
        return;
    }
    if (!imgPreview->HasPicture()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1333));
        // Without a picture, the user is taken straight to choosing one; generation is not retried
        // afterwards.
        btnSelectPictureClick();
        return;
    }
    if (!OutputChosen())
        return;
    const QString name = edtOutputName->text().trimmed();
    if (!TImageResizer::IsValidOutputName(name)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1334));
        edtOutputName->setFocus();
        return;
    }
    QStringList written;
    try {
        // The resizer is built from the widgets' current settings and given both the loaded
        // picture and its file path.
        written = TImageResizer(Settings()).Generate(m_pictureFile, imgPreview->Picture(), name, destination);
    } catch (const EQuorvisError& e) {
        // Outputs written before the failure stay, and are listed with it.
        ShowResults({e.Message()});
        TMessenger::Current().Show(TMessenger::Kind::Warning, e.Message());
        return;
    }
    QStringList lines;
    for (const QString& file : written)
        lines.append(QDir::toNativeSeparators(file));
    ShowResults(lines);
    TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1335));
}

void TImageResizerForm::btnBatchClick()
{
    if (!OutputChosen())
        return;
    // The folder browse starts at the last batch folder, or at the program folder.
    const QString start = m_batchSource.isEmpty() ? TProgramFolders::ProgramFolder() : m_batchSource;
    const QString folder = AskForFolder(this, LangStr(5918), start);
    if (folder.isEmpty())
        return;
    // The folder is remembered once chosen, even if the run is later cancelled.
    m_batchSource = folder;
    // The destination is passed on as typed, converted from native separators.
    const QString destination = QDir::fromNativeSeparators(edtDestination->text().trimmed());
    TResizeReport report;
    {
        TStatusProgress status;
        TCaptionedProgress progress(status, LangStr(5920));
        report = TImageResizer(Settings()).Batch(folder, destination, progress);
    }
    // After a batch, the single-picture state is cleared, so Generate asks for a picture again.
    imgPreview->Clear();
    imgPreview->setToolTip(QString());
    m_pictureFile.clear();

    QStringList lines;
    for (const QString& file : std::as_const(report.written))
        lines.append(QDir::toNativeSeparators(file));
    // The list holds the written files first, then every problem.
    lines.append(report.problems);
    ShowResults(lines);
    // Text 5921 takes three values in order: resized, skipped, failed.
    const QString counts = LangStr(5921).arg(report.resized).arg(report.skipped).arg(report.failed);
    // There are three outcomes. A cancelled run warns with the counts. Any skip or failure warns
    // with the counts and the first ten problems. Otherwise an information message gives the
    // number resized.
    if (report.cancelled) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5922) + QStringLiteral("\n\n") + counts);
    } else if (report.skipped > 0 || report.failed > 0) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1471).arg(report.resized) + QStringLiteral("\n\n")
                                                                  + counts + QStringLiteral("\n") + FirstLines(report.problems));
    } else {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1471).arg(report.resized));
    }
}

// Both Generate and Batch check this before doing any work.
bool TImageResizerForm::OutputChosen()
{
    // With neither output ticked nothing would be written, and "done" would be untrue.
    if (grpThumbnail->isChecked() || grpLarge->isChecked())
        return true;
    TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5929));
    return false;
}

void TImageResizerForm::ShowResults(const QStringList& lines)
{
    // A copy of the lines is kept in m_results as well as shown in the list.
    m_results = lines;
    lstResults->clear();
    lstResults->addItems(lines);
}
