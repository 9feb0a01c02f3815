#include "TWorkFlow.h"

#include "TEmailAddress.h"
#include "TGlobalResourceManager.h"

#include <QUrl>

namespace {

// A line break (or any control character) in a mail header would let the
// text start a header of its own on the server's mail.
bool IsOneLine(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\t')
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

} // namespace

const TWorkFlow::Columns& TWorkFlow::Cols()
{
    static const Columns columns;
    return columns;
}

bool TWorkFlow::IsWebAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !IsOneLine(trimmed) || trimmed.contains(u' '))
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool TWorkFlow::IsDeliverableAddress(const QString& address)
{
    return IsValidEmailAddress(address.trimmed());
}

void TWorkFlow::CheckFields(int action, const QString& subject, const QString& whoEmail, const QString& webPage)
{
    // Only the fields the action uses are checked: an action changed from a
    // notification to a message keeps its old address, which nobody mails.
    if (action != DisplayMessage && !IsOneLine(subject))
        throw EQuorvisError(LangStr(5844));
    if (action == Notification && !IsOneLine(whoEmail))
        throw EQuorvisError(LangStr(5844));
    if (action == DisplayLink && !IsWebAddress(webPage))
        throw EQuorvisError(LangStr(5845).arg(webPage));
}

void TWorkFlow::CheckBeforeSave()
{
    CheckFields(Action(), Subject(), WhoEmail(), WebPage());
}
