/*
 * Registers the import and export windows with the command registry, gives the account options a
 * way to open the import window, and registers a routine that takes screenshots. GrabWindows
 * builds each window with sample data and saves it through TScreenshots::Picture, under a fixed
 * name plus the suffix it is given. All the pictures except the first need an open store.
 * Everything they write goes into a transaction that is not kept.
 */
#include "TImportExportWindows.h"

#include "TAccountOptions.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TImportHaldenWebsitesForm.h"
#include "TImportTemplate.h"
#include "TScreenshots.h"
#include "TfrmCategorySelect.h"
#include "TfrmConnection.h"
#include "TfrmImport.h"
#include "TfrmTemplateWiz.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    {
        // One of them imported before: offered unticked.
        TImportHaldenWebsitesForm earlier(owner, {{QStringLiteral("/home/anna/Quorvis/Flowers Tolvane/flowers.qvs"), false},
                                                  {QStringLiteral("/home/anna/Quorvis/Garden Gifts/gifts.qvs"), true},
                                                  {QStringLiteral("/home/anna/vyoTolvane/Rose Nursery/nursery.vto"), false}});
        // This form needs no open store, so its picture is taken before the check below.
        TScreenshots::Picture(earlier, folder, QStringLiteral("import-earlier-websites") + suffix);
    }

    TApp& app = TApp::Instance();
    // Without an open database, only the earlier-websites picture is made.
    if (!app.IsOpen())
        return;
    // Nothing the pictures make is kept.
    TTransaction pictures(*app.Database());
    {
        // The three forms are in their own block, so they are destroyed before the wizard is
        // built.
        TfrmImport imports(owner, TfrmImport::Direction::Import, 0);
        TScreenshots::Picture(imports, folder, QStringLiteral("import") + suffix);
        TfrmImport exports(owner, TfrmImport::Direction::Export, 0);
        TScreenshots::Picture(exports, folder, QStringLiteral("export") + suffix);
        TfrmImport orders(owner, TfrmImport::Direction::Export, 3);
        TScreenshots::Picture(orders, folder, QStringLiteral("export-orders") + suffix);
    }

    // The wizard on a nursery's stock list, page by page.
    QTemporaryDir sources;
    // The file lives in the temporary folder, which is removed when `sources` goes out of scope at
    // the end of the function.
    QFile file(sources.filePath(QStringLiteral("stock.csv")));
    // If the write fails, the wizard still gets the path, but the file is empty.
    if (file.open(QIODevice::WriteOnly))
        file.write("Product Name,Code,Price,Pot Size,Notes\r\nRed Rose,RR-12,10.00,14 cm,Scented\r\n");
    file.close();
    {
        TfrmTemplateWiz wizard(owner, 0, 0);
        wizard.edtName->setText(QStringLiteral("Nursery stock"));
        wizard.edtDescription->setText(QStringLiteral("The growers' weekly stock list"));
        wizard.rdoProducts->setChecked(true);
        wizard.rdoCsv->setChecked(true);
        wizard.edtSource->setText(QDir::toNativeSeparators(file.fileName()));
        // At most eight pictures. Each is named by CurrentPage() rather than by the loop counter,
        // so the names follow the pages the wizard actually shows.
        for (int page = 1; page <= 8; ++page) {
            // On page 7, before the picture, the first source column is mapped to "Name" and the
            // second is selected, so the picture shows a mapping already made and one waiting.
            if (wizard.CurrentPage() == 7) {
                wizard.lstSourceColumns->item(0)->setSelected(true);
                wizard.lstDestinations->setCurrentRow(wizard.lstDestinations->row(
                    wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).value(0)));
                wizard.btnAdd->click();
                wizard.lstSourceColumns->item(1)->setSelected(true);
            }
            TScreenshots::Picture(wizard, folder, QStringLiteral("import-wizard-%1").arg(wizard.CurrentPage()) + suffix);
            // After page 7's picture, the selected second column is mapped to "Code".
            if (wizard.CurrentPage() == 7) {
                wizard.lstDestinations->setCurrentRow(wizard.lstDestinations->row(
                    wizard.lstDestinations->findItems(QStringLiteral("Code"), Qt::MatchExactly).value(0)));
                wizard.btnAdd->click();
            }
            // Stops after page 8's picture instead of clicking Next past it.
            if (wizard.CurrentPage() == 8)
                break;
            wizard.btnNext->click();
        }
    }

    TfrmCategorySelect category(owner);
    TScreenshots::Picture(category, folder, QStringLiteral("import-category") + suffix);

    TfrmConnection connection(owner, QStringLiteral("Driver={SQLite3};Database=/home/anna/nursery.db"));
    // A result text is set by hand so the picture shows one without any connection being tried.
    connection.lblResult->setText(LangStr(5962));
    TScreenshots::Picture(connection, folder, QStringLiteral("import-connection") + suffix);

    // Both input dialogs are built by hand from language strings and are never run, only pictured.
    QInputDialog income(owner);
    income.setWindowTitle(LangStr(1465));
    income.setLabelText(LangStr(1466));
    income.setTextValue(LangStr(1467));
    income.setOkButtonText(LangStr(100));
    income.setCancelButtonText(LangStr(99));
    TScreenshots::Picture(income, folder, QStringLiteral("export-income-account") + suffix);
    QInputDialog tax(owner);
    tax.setWindowTitle(LangStr(1468));
    tax.setLabelText(LangStr(1469));
    tax.setTextValue(LangStr(1470));
    tax.setOkButtonText(LangStr(100));
    tax.setCancelButtonText(LangStr(99));
    TScreenshots::Picture(tax, folder, QStringLiteral("export-tax-code") + suffix);

    // Sample counts and two listed rows (14 and 31), which TfrmImport::SummaryText turns into the
    // message box text.
    TImportSummary summary;
    summary.added = 118;
    summary.updated = 7;
    summary.skipped = 2;
    summary.listed = {{14, LangStr(5870).arg(QStringLiteral("ask us"), QStringLiteral("Cost")), true},
                      {31, LangStr(5873).arg(QStringLiteral("Code")), true}};
    QMessageBox box(QMessageBox::Warning, LangStr(1521), TfrmImport::SummaryText(summary), QMessageBox::Ok, owner);
    TScreenshots::Picture(box, folder, QStringLiteral("import-summary") + suffix);
}

} // namespace

void TImportExportWindows::RegisterImportExportWindows()
{
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::Import),
                                          TCommandRegistry::RequestOpener(&TfrmImport::Execute));
    // The accounts frame refills its list only after an import that ran.
    TAccountOptions::SetImportWindow([](QWidget* owner) {
        // The lambda returns true only when the window opened and set request.accepted.
        TOpenRequest request;
        request.page = 0;
        request.kind = 4;
        return TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::Import), owner, request)
               && request.accepted;
    });
    // The website selection's Import button waits for this one.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::ImportHaldenWebsites),
                                          TCommandRegistry::Opener(&TImportHaldenWebsitesForm::Execute));
    // GrabWindows runs under the "importexport" name.
    TScreenshots::Register(QStringLiteral("importexport"), &GrabWindows);
}
