#include "TCommandRegistry.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"

namespace {
int g_busy = 0;
}

TCommandRegistry& TCommandRegistry::Instance()
{
    static TCommandRegistry registry;
    return registry;
}

void TCommandRegistry::Register(const QString& window, Opener opener)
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
    if (TBusyGuard::Busy())
        return false;
    const auto it = m_openers.constFind(window);
    if (it == m_openers.constEnd() || !*it)
        return false;
    // A copy: the opener may register or unregister windows while it runs.
    const Opener opener = *it;
    // A window that cannot be made or shown says why; the caller goes on.
    TMessenger::Run([&] { opener(owner, page); });
    return true;
}

bool TCommandRegistry::OpenFeature(const QString& window, QWidget* owner, int page) const
{
    if (!IsRegistered(window)) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5140));
        return false;
    }
    return Open(window, owner, page);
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
