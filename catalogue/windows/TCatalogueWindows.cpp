/*
 * Registers the catalogue window's command, and a screenshot routine that opens the window for the
 * open website and pictures it together with its dialogs. The routine picks a category that has
 * products, pictures each of the window's three pages, then builds each dialog over the current
 * data, pictures it and closes it with reject. The category, product, file and custom-field
 * dialogs appear only when the data has something for them to show.
 */
#include "TCatalogueWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TCustomFields.h"
#include "TDescriptionEditor.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TScreenshots.h"
#include "TdmCategories.h"
#include "TfrmCategories.h"
#include "TfrmCustomField.h"
#include "TfrmEditCategory.h"
#include "TfrmEditProduct.h"
#include "TfrmEditProductFilename.h"
#include "TfrmProductProperties.h"
#include "TfrmSelectCustomField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

// The catalogue window of the open website on each page, and its dialogs on
// its first category and product; nothing is saved.
void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    // With no website open there is no catalogue to show, and nothing is pictured.
    if (!TApp::Instance().IsOpen())
        return;
    TMessenger::Run([&] {
        TfrmCategories window(owner);
        window.resize(1100, 680);
        window.tvwCategories->expandAll();
        // The first category, in tree order, that holds products.
        QList<qint64> pending = window.Data().Tree().Children(0);
        while (!pending.isEmpty()) {
            const qint64 id = pending.takeFirst();
            window.SelectCategory(id);
            if (window.Data().Grid().rowCount() > 0)
                break;
            pending = window.Data().Tree().Children(id) + pending;
        }
        static const char* const pages[] = {"catalogue-products", "catalogue-promotions", "catalogue-freight"};
        // The file names in pages follow the window's page indices 0 to 2.
        for (int page = 0; page < 3; ++page) {
            window.ShowPage(page);
            TScreenshots::Picture(window, folder, QLatin1StringView(pages[page]) + suffix);
        }
        window.ShowPage(0);
        window.show();
        TdmCategories& data = window.Data();
        const qint64 category = data.CurrentCategory();
        // With no category selected, both category dialogs are left out.
        if (category != 0) {
            TfrmEditCategory edit(&window, data.Category(category), false);
            TScreenshots::Picture(edit, folder, QStringLiteral("catalogue-category") + suffix);
            edit.reject();
            // The new category gets the current category as its parent, and a sample name is typed
            // in so that the picture shows a filled form.
            TfrmEditCategory add(&window, data.NewCategory(), true, category, data.Tree().Name(category));
            add.edtCategoryName->setText(QStringLiteral("Table Flowers"));
            TScreenshots::Picture(add, folder, QStringLiteral("catalogue-new-category") + suffix);
            add.reject();
        }
        if (data.Grid().rowCount() > 0) {
            // Row 0 opens the first product shown in the grid, and its five tabs match the names
            // in tabs.
            TfrmEditProduct product(&window, data, 0);
            static const char* const tabs[] = {"information", "descriptions", "pictures", "custom-fields", "files"};
            for (int tab = 0; tab < 5; ++tab) {
                product.PageControl1->setCurrentIndex(tab);
                TScreenshots::Picture(product, folder, QStringLiteral("catalogue-product-") + QLatin1StringView(tabs[tab]) + suffix);
            }
            product.PageControl1->setCurrentIndex(0);
            const qint64 productId = product.Product().ID();
            TRef<TProductFiles> files = data.ProductFiles(productId);
            // The file dialog is pictured only for a product that has at least one file.
            if (files->Count() > 0) {
                TfrmEditProductFilename file(&product, files->Items(0));
                TScreenshots::Picture(file, folder, QStringLiteral("catalogue-product-file") + suffix);
                file.reject();
            }
            const auto linked = data.CustomFieldsOf(productId, true);
            if (!linked.isEmpty()) {
                TfrmCustomField field(&product, data.CustomField(linked.first().first));
                // The preview is clicked before the picture is taken, so that it shows in it.
                field.findChild<QPushButton*>(QStringLiteral("btnPreview"))->click();
                TScreenshots::Picture(field, folder, QStringLiteral("catalogue-custom-field") + suffix);
                field.reject();
            }
            // This dialog lists the custom fields that are not linked to the product.
            TfrmSelectCustomField select(&product, data.CustomFieldsOf(productId, false));
            TScreenshots::Picture(select, folder, QStringLiteral("catalogue-existing-field") + suffix);
        }
        // The properties dialog needs only the taxes, so it is pictured whatever is selected.
        TfrmProductProperties properties(&window, data.Taxes());
        TScreenshots::Picture(properties, folder, QStringLiteral("catalogue-product-properties") + suffix);
        window.hide();
    });
}

} // namespace

void TCatalogueWindows::RegisterCatalogueWindows()
{
    // The window opens through the command registry, under its name from WindowNames.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::Categories), &TfrmCategories::Execute);
    TScreenshots::Register(QStringLiteral("catalogue"), &GrabWindows);
}
