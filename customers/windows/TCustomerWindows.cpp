/*
 * Registers the customer, mail-settings and marketing windows with the command registry, registers
 * screenshot routines for customers and marketing, and resumes queued mail in the background. Each
 * opener shows a modal window on its owner and sets the requested page where the window has pages.
 * The customer screenshot routine first fills an empty sample store with customers, groups,
 * templates and mail-log files, then pictures each page and dialog in turn. The marketing routine
 * fills empty text boxes for its pictures and puts the merchant's own texts back afterwards.
 */
#include "TCustomerWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TCustomerCardView.h"
#include "TCustomerGroups.h"
#include "TCustomerLook.h"
#include "TCustomers.h"
#include "TEmailComposition.h"
#include "TEmailTemplates.h"
#include "TFileWriter.h"
#include "TGroupTree.h"
#include "TMailMessage.h"
#include "TMailQueue.h"
#include "TMailService.h"
#include "TMailSettings.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TScreenshots.h"
#include "TfrmCustomer.h"
#include "TfrmCustomerFrame.h"
#include "TfrmCustomerGroupSelect.h"
#include "TfrmCustomerList.h"
#include "TfrmEmail.h"
#include "TfrmEmailLogFrame.h"
#include "TfrmGroupProperties.h"
#include "TfrmMailSettings.h"
#include "TfrmMarketing.h"
#include "TfrmCounter.h"
#include "TfrmTemplate.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

void OpenCustomerList(QWidget* owner, int page)
{
    // The window is modal: exec returns when it closes, and it is destroyed when this call ends.
    TfrmCustomerList window(owner);
    window.SetPage(page);
    window.exec();
}

// The registry passes a page number, which this dialog does not use.
void OpenMailSettings(QWidget* owner, int)
{
    TfrmMailSettings dialog(owner);
    dialog.exec();
}

void OpenMarketing(QWidget* owner, int page)
{
    TfrmMarketing window(owner);
    window.SetPage(page);
    window.exec();
}

// The pictures need customers to show. The sample store gets a few, with
// groups, templates and a message in each folder of the mail log, the first
// time its windows are pictured.
void FillSampleStore()
{
    TApp& app = TApp::Instance();
    // Only a store inside the program's Samples folder is filled, and only when a store is open.
    // Both paths are cleaned first so that separators or "." parts do not defeat the prefix test.
    if (!app.IsOpen() || !QDir::cleanPath(app.StoreFolder()).startsWith(QDir::cleanPath(TProgramFolders::ProgramFolder() + QStringLiteral("Samples"))))
        return;
    TRef<TCustomers> customers = app.Customers();
    // Any existing customer means the store is already filled, so a second screenshot run adds
    // nothing twice.
    if (customers->Count() > 0)
        return;
    struct TSample {
        const char* name;
        const char* email;
        const char* phone;
        const char* city;
    };
    const TSample people[] = {
        {"Ada Lindqvist", "ada.lindqvist@example.com", "03 6231 4410", "Hobart"},
        {"Bruno Castellano", "bruno@castellano.example", "0412 555 019", "Launceston"},
        {"Chen Mei-Ling", "meiling.chen@example.net", "03 6223 8801", "Hobart"},
        {"Dorothy O'Keefe", "dot.okeefe@example.org", "0438 555 771", "Devonport"},
        {"Emil Varga", "emil.varga@example.com", "03 6334 1290", "Launceston"},
        {"Fatima Rahman", "fatima.rahman@example.com", "0400 555 322", "Burnie"},
    };
    // The IDs are kept in sample order so that the memberships below can refer to people by index.
    QList<quint32> ids;
    for (const TSample& p : people) {
        TRef<TCustomer> c = customers->NewCustomer();
        c->SetName(QString::fromUtf8(p.name));
        c->SetEmailAddress(QString::fromLatin1(p.email));
        c->SetPhone(QString::fromLatin1(p.phone));
        c->SetCity(QString::fromLatin1(p.city));
        c->SetCountry(QStringLiteral("Australia"));
        c->Save();
        // The ID is read only after Save.
        ids.append(c->ID());
    }
    TRef<TCustomerGroups> groups = app.CustomerGroups();
    // Saves a group and returns its ID. The two top groups get parent 0, and "Rose lovers" is
    // given the ID of "Regular buyers" as parent, so that group must be saved first.
    auto group = [&](const QString& name, quint32 parent) {
        TRef<TCustomerGroup> g = groups->NewGroup();
        g->SetName(name);
        g->SetParentGroupID(parent);
        g->Save();
        return g->ID();
    };
    const quint32 regulars = group(QStringLiteral("Regular buyers"), 0);
    const quint32 weddings = group(QStringLiteral("Wedding orders"), 0);
    const quint32 roses = group(QStringLiteral("Rose lovers"), regulars);
    // Each pair is an index into people and a group ID. The first two people join "Regular
    // buyers", the third and fifth join "Rose lovers", the fourth joins "Wedding orders", and the
    // sixth joins no group.
    for (const auto& [customer, to] : {std::pair{0, regulars}, {1, regulars}, {2, roses}, {3, weddings}, {4, roses}})
        groups->ItemByID(to)->AddMember(*customers->ItemByID(ids.at(customer)));
    TRef<TEmailTemplates> templates = app.EmailTemplates();
    const struct {
        const char* name;
        const char* subject;
        const char* body;
    } samples[] = {
        {"Spring roses", "The first roses of spring are in",
         "<h2 style=\"color:#b03060\">Spring roses</h2><p>Dear customer,</p><p>The first roses of the season have arrived "
         "from our growers in the Huon Valley. Order this week and we deliver free within Hobart.</p>"
         "<p>Warm regards,<br>Flowers Tolvane</p>"},
        {"Thank you", "Thank you for your order", "<p>Thank you for shopping with Flowers Tolvane. Your flowers are on their way.</p>"},
    };
    for (const auto& s : samples) {
        TRef<TEmailTemplate> t = templates->NewTemplate();
        t->SetName(QString::fromLatin1(s.name));
        t->SetSubject(QString::fromLatin1(s.subject));
        // The body fragment is wrapped by DocumentToSend before it is stored, the same routine the
        // sample messages use.
        t->SetMessageBody(TEmailComposition::DocumentToSend(QString::fromLatin1(s.body)));
        t->Save();
    }
    // The merchant's own address is the sender whenever one is set.
    const QString from = app.Merchant()->EmailAddress().isEmpty() ? QStringLiteral("shop@flowers-tolvane.example")
                                                                  : app.Merchant()->EmailAddress();
    auto message = [&](int person, const char* subject) {
        TMailMessage m;
        m.from = from;
        m.to = QString::fromLatin1(people[person].email);
        m.subject = QString::fromLatin1(subject);
        m.htmlBody = TEmailComposition::DocumentToSend(QStringLiteral("<p>Dear customer,</p>"));
        m.storeFolder = app.StoreFolder();
        // The message ID is a new queue file name joined by "@" to the part of the sender after
        // the first "@".
        return m.ToMime(QDateTime::currentDateTime(), TMailQueue::NewFileName() + u'@' + from.section(u'@', 1));
    };
    const QString store = app.StoreFolder();
    auto write = [](const QString& folder, const QByteArray& bytes) {
        QDir().mkpath(folder);
        // mkpath creates the folder on a fresh store. Each file gets a new queue-style name and is
        // written atomically.
        TFileWriter::WriteAtomically(folder + TMailQueue::NewFileName(), bytes);
    };
    write(MailFolders::Sent(store), message(0, "The first roses of spring are in"));
    write(MailFolders::Sent(store), message(2, "The first roses of spring are in"));
    // The bad-mail sample carries the failure header in front, holding a 550 rejection reply, so
    // the failed tab has a reason to show.
    write(MailFolders::BadMail(store),
          MailFormat::WithHeaderInFront(message(3, "Thank you for your order"), MailFormat::FailureHeader,
                                        QStringLiteral("550 5.1.1 <dot.okeefe@example.org>: Recipient address rejected")));
    // Unlike the sent and bad-mail folders, the queue folder comes from the mail settings'
    // MailRoot rather than from the store folder.
    write(MailFolders::Queue(TMailSettings::Read(MailSettingsFile()).MailRoot()), message(4, "Thank you for your order"));
}

void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    FillSampleStore();
    const QString pages[] = {QStringLiteral("customer-list"), QStringLiteral("customer-templates"), QStringLiteral("customer-email-log")};
    // Each page gets a fresh window, and the page number also picks the file name from pages.
    for (int page = 0; page < 3; ++page) {
        TfrmCustomerList window(owner);
        window.SetPage(page);
        if (page == 0) {
            // The groups with their sub-groups, open.
            window.fraCustomers->tvwGroups->expandAll();
        }
        TScreenshots::Picture(window, folder, pages[page] + suffix);
        if (page == 2) {
            // The e-mail log page is pictured twice: once as it opens and once on its failed tab.
            window.fraEmailLog->pcLog->setCurrentIndex(TfrmEmailLogFrame::FailedTab);
            TScreenshots::Picture(window, folder, QStringLiteral("customer-email-failed") + suffix);
        }
    }

    TApp& app = TApp::Instance();
    TRef<TCustomers> customers = app.Customers();
    // With no customers, the customer dialog opens on an empty reference, and the pictures that
    // need a customer are skipped.
    TRef<TCustomer> first = customers->Count() > 0 ? customers->Items(0) : TRef<TCustomer>();
    {
        TfrmCustomer dialog(owner, first);
        TScreenshots::Picture(dialog, folder, QStringLiteral("customer") + suffix);
        if (first) {
            // The groups tab is only pictured for an existing customer.
            dialog.pcCustomer->setCurrentWidget(dialog.tsGroups);
            TScreenshots::Picture(dialog, folder, QStringLiteral("customer-groups") + suffix);
        }
    }
    {
        // The dialog is opened with an empty group reference.
        TfrmGroupProperties dialog(owner, TRef<TCustomerGroup>());
        TScreenshots::Picture(dialog, folder, QStringLiteral("group-properties") + suffix);
    }
    {
        TfrmCustomerGroupSelect dialog(owner);
        TScreenshots::Picture(dialog, folder, QStringLiteral("recipient-picker") + suffix);
    }
    {
        TfrmEmail composer(owner);
        // Each part of the composer is filled only when the store has such an item, so the picture
        // can also be taken on an empty store.
        if (first)
            composer.AddCustomer(*first);
        TRef<TCustomerGroups> groups = app.CustomerGroups();
        if (groups->Count() > 0)
            composer.AddGroup(*groups->Items(0));
        TRef<TEmailTemplates> templates = app.EmailTemplates();
        if (templates->Count() > 0)
            composer.UseTemplate(*templates->Items(0));
        TScreenshots::Picture(composer, folder, QStringLiteral("email-composer") + suffix);
    }
    {
        TfrmTemplate editor(owner);
        TRef<TEmailTemplates> templates = app.EmailTemplates();
        if (templates->Count() > 0) {
            // The editor gets the template's name as well as its content, so the name field is not
            // empty in the picture.
            editor.SetTemplateName(templates->Items(0)->Name());
            editor.UseTemplate(*templates->Items(0));
        }
        TScreenshots::Picture(editor, folder, QStringLiteral("email-template") + suffix);
    }
    {
        TfrmMailSettings dialog(owner);
        // The smart-host login is typed into the dialog for the picture only, and the dialog is
        // destroyed at the end of this block.
        dialog.rdoSmartHost->setChecked(true);
        dialog.edtSmartHost->setText(QStringLiteral("mail.flowers-tolvane.example"));
        dialog.edtUserName->setText(QStringLiteral("shop@flowers-tolvane.example"));
        dialog.edtPassword->setText(QStringLiteral("petals"));
        TScreenshots::Picture(dialog, folder, QStringLiteral("mail-settings") + suffix);
    }
}

// Each page of the marketing window, its texts filled in as a merchant's
// would be (nothing is stored: the texts are put back before it closes),
// and the counter site dialog.
void GrabMarketing(QWidget* owner, const QString& folder, const QString& suffix)
{
    // With no open store, no marketing pictures are taken.
    if (!TApp::Instance().IsOpen())
        return;
    TfrmMarketing window(owner);
    const QList<QPair<QPlainTextEdit*, QString>> samples{
        {window.memKeywords, QStringLiteral("flowers, bouquets, Hobart florist, native posies, wedding flowers")},
        {window.memBriefDesc, QStringLiteral("Fresh Tasmanian flowers, arranged by hand and delivered across Hobart.")},
        {window.memBannerText, QStringLiteral("<a href=\"https://banners.example/go?shop=tolvane\">\n"
                                              "  <img src=\"https://banners.example/b/468x60.gif\" alt=\"Flowers Tolvane\">\n</a>")},
        {window.memCounterText, QStringLiteral("<script async src=\"https://count.example/tally.js\" data-site=\"tolvane\"></script>")},
    };
    QStringList kept;
    // Every memo's text is kept, and only an empty memo gets sample text, so a merchant's own text
    // is what the pictures show.
    for (const auto& [memo, text] : samples) {
        kept.append(memo->toPlainText());
        if (memo->toPlainText().isEmpty())
            memo->setPlainText(text);
    }
    // Names the four pages in the order SetPage numbers them.
    static const char* const pages[] = {"marketing-keywords", "marketing-search-engines", "marketing-banners", "marketing-counter"};
    for (int page = 0; page < 4; ++page) {
        window.SetPage(page);
        TScreenshots::Picture(window, folder, QLatin1StringView(pages[page]) + suffix);
    }
    // kept and samples share one order. Clearing the modified flag after the text is put back
    // makes the restored memos read as unedited.
    for (qsizetype i = 0; i < samples.size(); ++i) {
        samples.at(i).first->setPlainText(kept.at(i));
        samples.at(i).first->document()->setModified(false);
    }
    // The counter site dialog is a separate window, filled and pictured on its own.
    TfrmCounter counter(owner);
    counter.edtName->setText(QStringLiteral("Tally"));
    counter.edtURL->setText(QStringLiteral("https://count.example/"));
    counter.edtDescription->setText(QStringLiteral("Visitor counts for the home page, without cookies."));
    TScreenshots::Picture(counter, folder, QStringLiteral("marketing-counter-site") + suffix);
}

} // namespace

void TCustomerWindows::RegisterCustomerWindows()
{
    // Each opener receives the owner widget and a page number.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::CustomerList), &OpenCustomerList);
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::MailSettings), &OpenMailSettings);
    TScreenshots::Register(QStringLiteral("customers"), &GrabWindows);
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::Marketing), &OpenMarketing);
    TScreenshots::Register(QStringLiteral("marketing"), &GrabMarketing);
}

void TCustomerWindows::ResumeQueuedMail()
{
    // The lambda checks that the app still exists when it runs, since MailSettingsFile reads the
    // app's settings.
    TMessenger::Run([] {
        if (TApp::Exists())
            TMailService::ResumeIfQueued(MailSettingsFile());
    });
}
