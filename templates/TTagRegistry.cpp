/*
 * Maps tag names to handlers. Entries are grouped under the lowercased name, and a lookup takes
 * the first entry in the group that is case-insensitive or matches the name exactly. Find caches
 * each result by exact name, misses included, and Add clears that cache. Fill passes the template
 * to TTagScanner with Answer, which gives an empty string for unknown tags.
 */
#include "TTagRegistry.h"

void TTagRegistry::Add(const QString& name, TTagCase rule, Handler handler)
{
    // Duplicates are kept, and the earlier one wins. After Add("Price", exact rule), Find("price")
    // returns null.
    m_entries[name.toLower()].push_back({name, rule, std::move(handler)});
    // Cached pointers point into m_entries and cached misses may now be wrong, so every entry is
    // dropped.
    m_found.clear();
}

const TTagRegistry::Handler* TTagRegistry::Find(const QString& name) const
{
    const auto known = m_found.constFind(name);
    if (known != m_found.constEnd())
        return known.value();
    const Handler* handler = Lookup(name);
    // A null result is cached too, so an unknown name is looked up only once.
    m_found.insert(name, handler);
    return handler;
}

const TTagRegistry::Handler* TTagRegistry::Lookup(const QString& name) const
{
    const auto it = m_entries.constFind(name.toLower());
    if (it == m_entries.constEnd())
        return nullptr;
    for (const Entry& e : it.value())
        if (e.rule == TTagCase::Insensitive || e.name == name)
            return &e.handler;
    return nullptr;
}

QString TTagRegistry::Answer(const TTag& tag) const
{
    const Handler* handler = Find(tag.name);
    return handler ? (*handler)(tag) : QString();
}

QString TTagRegistry::Fill(const QString& templateText) const
{
    return TTagScanner::Fill(templateText, [this](const TTag& tag) { return Answer(tag); });
}

void TTagRegistry::Fill(const QString& templateText, const std::function<void(QStringView)>& text,
                        const std::function<void(const QString&)>& answered) const
{
    TTagScanner::Fill(templateText, [this](const TTag& tag) { return Answer(tag); }, text, answered);
}
