#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

// The names under which the feature windows and commands are registered. The
// subsystem that owns a window registers its opener under that name from its
// registration function, which main() calls at start.
namespace WindowNames {
inline constexpr const char SelectSite[] = "TfrmSelectSite";             // page unused
inline constexpr const char MerchantSettings[] = "TfrmMerchantSettings"; // 0 details, 1 website, 2 secure server
inline constexpr const char Categories[] = "TfrmCategories";             // 0 products, 1 promotions, 2 freight
inline constexpr const char ModifyCheckout[] = "TfrmModifyCheckout";     // 0 cart ... 4 freight
inline constexpr const char Marketing[] = "TfrmMarketing";               // 0 keywords, 1 search engines, 2 banner, 3 counter
inline constexpr const char CustomerList[] = "TfrmCustomerList";         // 0 customers, 1 e-mail templates, 2 sent e-mail
inline constexpr const char Orders[] = "TfrmOrders";                     // 0
inline constexpr const char Import[] = "TfrmImport";                     // 0 import, 1 export; kind (0 all), category
inline constexpr const char SiteGeneration[] = "TfrmSiteGeneration";     // 0 web pages, 1 generate, 2 upload
inline constexpr const char ImageResizer[] = "TImageResizerForm";        // page unused
inline constexpr const char MailSettings[] = "TfrmMailSettings";         // page unused
inline constexpr const char VerifyDatabase[] = "VerifyDatabase";         // page unused
inline constexpr const char BackupDatabase[] = "BackupDatabase";         // page unused
inline constexpr const char Tools[] = "TfrmTools";                       // page unused; the tools menu is rebuilt after it
inline constexpr const char SendToServer[] = "TfrmSendToServer";         // 0 send now, 1 closing (ask first), 2 catalogue after a publish
inline constexpr const char Publish[] = "TfrmPublish";                   // page unused; the FTP sites and Upload
inline constexpr const char ImportHaldenWebsites[] = "TImportHaldenWebsitesForm"; // page unused; the websites of earlier releases
} // namespace WindowNames

// What a window is opened for: its page (for the import window, the
// direction), and for the windows that serve several kinds of data, the kind
// and the category the caller has in view. The opener sets `accepted` when
// the window closed with OK or Yes, so that the caller knows to read again
// what the window may have changed.
struct TOpenRequest
{
    int page = 0;
    int kind = 0;
    qint64 category = 0;
    bool accepted = false;
};

// Which window a command opens, by name. The shell knows the names and the
// pages; the subsystems supply the windows. An opener creates its window with
// the owner as parent, shows it modally at the page given and destroys it.
class TCommandRegistry
{
public:
    using Opener = std::function<void(QWidget* owner, int page)>;
    using RequestOpener = std::function<void(QWidget* owner, TOpenRequest& request)>;

    static TCommandRegistry& Instance();

    // Replaces an earlier opener of the same name. A window that needs only
    // its page registers an Opener; one that needs the rest of the request a
    // RequestOpener.
    void Register(const QString& window, Opener opener);
    void Register(const QString& window, RequestOpener opener);
    void Unregister(const QString& window);
    bool IsRegistered(const QString& window) const;
    // Runs the opener. False, and nothing happens, when none is registered or a
    // long operation is running (see TBusyGuard). An error the window raises
    // is shown through the messenger, and the caller goes on.
    bool Open(const QString& window, QWidget* owner, int page = 0) const;
    bool Open(const QString& window, QWidget* owner, TOpenRequest& request) const;
    // Open for a button or menu of a window: a feature whose window is not
    // there yet says so (language string 5140) rather than doing nothing.
    bool OpenFeature(const QString& window, QWidget* owner, int page = 0) const;
    bool OpenFeature(const QString& window, QWidget* owner, TOpenRequest& request) const;
    void Clear();

private:
    QHash<QString, RequestOpener> m_openers;
};

// Held by every long operation while it runs (the status progress holds one
// from Start to Finish). The operation lets the window system process events
// so that Cancel works; while any guard lives, the home page and the menus
// start nothing else.
class TBusyGuard
{
public:
    TBusyGuard();
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

    static bool Busy();
};
