/*
 * Keeps one process-wide table from window names to opener functions and runs those openers on
 * request, along with a counter that stops anything from opening while a long operation runs.
 * Register turns a page-only opener into a request opener, so every entry has the same form. Open
 * checks the busy counter, looks up the entry and runs a copy of it inside TMessenger::Run.
 * OpenFeature adds a message for names that have no entry. Each TBusyGuard adds one to the counter
 * while it lives, so Busy is true whenever at least one guard exists.
 */
#include "TCommandRegistry.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"

namespace {
// The number of TBusyGuard objects alive now; nested guards each add one.
int g_busy = 0;
}

TCommandRegistry& TCommandRegistry::Instance()
{
    static TCommandRegistry registry;
    return registry;
}

void TCommandRegistry::Register(const QString& window, Opener opener)
{
    // An empty Opener is stored as an empty RequestOpener: IsRegistered then reports the name, but
    // Open returns false at its emptiness check.
    if (!opener) {
        m_openers.insert(window, RequestOpener());
        return;
    }
    // The wrapper passes only request.page, so a page-only opener cannot set request.accepted,
    // which Open has already reset to false.
    m_openers.insert(window, [opener = std::move(opener)](QWidget* owner, TOpenRequest& request) { opener(owner, request.page); });
}

void TCommandRegistry::Register(const QString& window, RequestOpener opener)
{
    m_openers.insert(window, std::move(opener));
}

void TCommandRegistry::Unregister(const QString& window)
{
    m_openers.remove(window);
}

bool TCommandRegistry::IsRegistered(const QString& window) const
{
    return m_openers.contains(window);
}

bool TCommandRegistry::Open(const QString& window, QWidget* owner, int page) const
{
    TOpenRequest request;
    request.page = page;
    return Open(window, owner, request);
}

bool TCommandRegistry::Open(const QString& window, QWidget* owner, TOpenRequest& request) const
{
    if (TBusyGuard::Busy())
        return false;
    const auto it = m_openers.constFind(window);
    if (it == m_openers.constEnd() || !*it)
        return false;
    // A copy: the opener may register or unregister windows while it runs.
    const RequestOpener opener = *it;
    // A window that cannot be made or shown says why; the caller goes on.
    request.accepted = false;
    // The return value means the opener ran, not that the window opened or was accepted.
    TMessenger::Run([&] { opener(owner, request); });
    return true;
}

bool TCommandRegistry::OpenFeature(const QString& window, QWidget* owner, int page) const
{
    TOpenRequest request;
    request.page = page;
    return OpenFeature(window, owner, request);
}

bool TCommandRegistry::OpenFeature(const QString& window, QWidget* owner, TOpenRequest& request) const
{
    // Only a name with no entry at all gets the message; a name with an empty opener falls through
    // to Open, which returns false and shows nothing.
    if (!IsRegistered(window)) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5140));
        return false;
    }
    return Open(window, owner, request);
}

void TCommandRegistry::Clear()
{
    m_openers.clear();
}

TBusyGuard::TBusyGuard()
{
    ++g_busy;
}

TBusyGuard::~TBusyGuard()
{
    --g_busy;
}

bool TBusyGuard::Busy()
{
    return g_busy > 0;
}
