/*
 * Registers the site generation window as a command, and a screenshot routine that pictures the
 * generation, theme editing and page editing windows. RegisterSiteGenWindows binds the window name
 * to a lambda that opens TfrmSiteGeneration on a requested page, adds GrabWindows to TScreenshots
 * under "sitegen", and stores TfrmEditTheme::Edit as the generation window's theme editor.
 * GrabWindows builds each window on the stack, fills it with sample content, waits for it to
 * settle and saves a picture named by a fixed stem plus the caller's suffix. Windows that read the
 * open store are pictured only when one is open.
 */
#include "TSiteGenWindows.h"

#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TTheme.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TScreenshots.h"
#include "TSelectHTMLEditor.h"
#include "TSiteGeneratedMsgForm.h"
#include "TSiteBuild.h"
#include "TfraWebPageEdit.h"
#include "TfrmDHTMLEdit.h"
#include "TfrmEditTheme.h"
#include "TfrmInsertLink.h"
#include "TfrmInsertPicture.h"
#include "TfrmSelectFilenameEditor.h"
#include "TfrmSelectWhichEditor.h"
#include "TfrmSiteGeneration.h"
#include "TfrmWaitForEditor.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using TScreenshots::Wait;

// The windows of the page editing and the generation window on the open
// website (the sample store when the pictures are taken).
void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    // The generation window and the theme editor read the open store, so they are skipped without
    // one; the windows after this block are pictured either way.
    if (TApp::Instance().IsOpen()) {
        TfrmSiteGeneration generation(owner);
        const char* names[] = {"site-generation-web-pages", "site-generation-generate", "site-generation-upload"};
        // Three pages, one per entry in names; the first wait is longer because it covers the
        // window's first showing.
        for (int page = 0; page < 3; ++page) {
            generation.ShowPage(page);
            generation.show();
            Wait(page == 0 ? 2500 : 600);
            TScreenshots::Picture(generation, folder, QLatin1StringView(names[page]) + suffix);
        }
        generation.hide();

        // The theme editor on every page of the sample theme, and the menu of its colour buttons.
        TfrmEditTheme editor(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/") + QLatin1StringView(TTheme::FallbackName), owner);
        editor.setWindowTitle(QStringLiteral("Flower Tolvane - ") + LangStr(1441));
        editor.show();
        const char* pages[] = {"logo", "content", "category", "product", "brief-style", "detailed-style", "cart", "search"};
        // Eight tabs, one per entry in pages and in the same order; changing either list needs the
        // other changed too.
        for (int tab = 0; tab < 8; ++tab) {
            editor.SetPage(tab);
            Wait(tab == 0 ? 2500 : 1200);
            TScreenshots::Picture(editor, folder, QStringLiteral("theme-editor-") + QLatin1StringView(pages[tab]) + suffix);
        }
        editor.SetPage(1);
        TScreenshots::Show(editor);
        Wait(1200);
        // The colour menu is popped up at a point inside the default style button on tab 1; the
        // frame's screen area is grabbed rather than the editor widget so the popup, a window of
        // its own, is in the picture.
        editor.PopupMenu1->popup(editor.btnStyleDefault->mapToGlobal(QPoint(20, 40)));
        Wait(400);
        TScreenshots::Save(TScreenshots::GrabScreenArea(editor.frameGeometry()), folder,
                           QStringLiteral("theme-editor-colour-menu") + suffix);
        editor.PopupMenu1->hide();
        editor.hide();
    }

    // The message form points at the build output folder of the store folder; it is only pictured,
    // so its folder button is never pressed.
    TSiteGeneratedMsgForm built(TSiteBuild::OutputFolderFor(TApp::Instance().StoreFolder()), owner);
    TScreenshots::Picture(built, folder, QStringLiteral("site-generated") + suffix);

    {
        // A plain top-level host, sized 760 by 420 with no margins, so the picture shows only the
        // frame; the host owns frame and layout and deletes them at the end of the block.
        QWidget host(owner, Qt::Window);
        host.setWindowTitle(QStringLiteral("TfraWebPageEdit"));
        auto* frame = new TfraWebPageEdit(&host);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        host.resize(760, 420);
        frame->SetFirstText(QStringLiteral(
            "<h2>Fresh flowers every morning</h2><p>Our florists pick <b>roses</b>, <i>tulips</i> and lilies at dawn "
            "and deliver them across town the same day.</p><ul><li>Bouquets</li><li>Arrangements</li><li>Wedding flowers</li></ul>"));
        host.show();
        // The picture waits for WaitUntilReady so the sample HTML is shown, then for a short
        // settle.
        frame->WaitUntilReady();
        Wait(800);
        TScreenshots::Picture(host, folder, QStringLiteral("page-edit-frame") + suffix);
    }

    TSelectHTMLEditor editor;
    // The choice dialog below reads the choice saved under this PageEdit key.
    editor.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit"));
    {
        TfrmSelectWhichEditor choice(editor, owner);
        TScreenshots::Picture(choice, folder, QStringLiteral("select-html-editor") + suffix);
    }
    {
        TfrmSelectFilenameEditor add(owner);
        add.edEditorName->setText(QStringLiteral("Text Editor"));
        add.edEditorLocation->setText(QStringLiteral("/usr/bin/gedit"));
        TScreenshots::Picture(add, folder, QStringLiteral("add-html-editor") + suffix);
    }
    {
        // QTemporaryDir removes the sample page and its folder when the block ends, after both
        // windows using the page are gone.
        QTemporaryDir temporary;
        const QString page = temporary.filePath(QStringLiteral("Page1.htm"));
        QFile file(page);
        if (file.open(QIODevice::WriteOnly))
            file.write("<html><body><p>Welcome</p></body></html>");
        file.close();
        TfrmWaitForEditor wait(QStringLiteral("/usr/bin/gedit"), page, owner);
        // Cleared so that showing the wait window for its picture does not start the editor.
        wait.startOnShow = false;
        TScreenshots::Picture(wait, folder, QStringLiteral("wait-for-editor") + suffix);

        TfrmDHTMLEdit dhtml(owner);
        // Made a top-level window so it is pictured on its own rather than inside owner.
        dhtml.setWindowFlag(Qt::Window);
        dhtml.Open(page);
        dhtml.show();
        dhtml.fraWebPageEdit->WaitUntilReady();
        Wait(600);
        TScreenshots::Picture(dhtml, folder, QStringLiteral("page-editor-program") + suffix);
    }
    {
        TfrmInsertLink link(owner);
        link.edtAddress->setText(QStringLiteral("https://flowers-tolvane.example/roses.htm"));
        TScreenshots::Picture(link, folder, QStringLiteral("insert-link") + suffix);
        TfrmInsertPicture picture(QString(), owner);
        picture.edtPicture->setText(QStringLiteral("/home/fern/Pictures/roses.jpg"));
        TScreenshots::Picture(picture, folder, QStringLiteral("insert-picture") + suffix);
    }
}

} // namespace

void TSiteGenWindows::RegisterSiteGenWindows()
{
    // The command runs the generation window modally on the page number it is given.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::SiteGeneration), [](QWidget* owner, int page) {
        TfrmSiteGeneration window(owner);
        window.ShowPage(page);
        window.exec();
    });
    TScreenshots::Register(QStringLiteral("sitegen"), &GrabWindows);
    // ThemeEditor() returns an assignable slot; the generation window's theme editor is
    // TfrmEditTheme::Edit from here on.
    TfrmSiteGeneration::ThemeEditor() = &TfrmEditTheme::Edit;
}
