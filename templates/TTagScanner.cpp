/*
 * Splits a template into plain text runs and "<#name ...>" tags in one forward walk, handing each
 * run and each parsed tag to a pair of callbacks. ReadTag parses one tag and reports where it
 * ends, and Scan uses that result to decide whether the tag counts or the rest stays text. Fill
 * joins the runs with the answers, the second Fill passes both out as they come, and Tags keeps
 * only the tags. One TTag object is reused for the whole walk, so a callback that keeps a tag must
 * copy it.
 */
#include "TTagScanner.h"

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads the tag that starts at `start` (at "<#"); returns the index just past
// its ">", or -1 when it never closes.
qsizetype ReadTag(const QString& text, qsizetype start, TTag& tag)
{
    // Skips the two characters of "<#"; the name runs to the first blank or ">", so "<#price>"
    // gives the name "price" and no parameters.
    qsizetype i = start + 2;
    const qsizetype n = text.size();
    const qsizetype nameStart = i;
    while (i < n && !IsBlank(text[i]) && text[i] != u'>')
        ++i;
    tag.name = text.mid(nameStart, i - nameStart);
    // The TTag still holds the previous tag's parameters, so they are cleared here.
    tag.parameters.clear();
    while (i < n) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            return -1;
        // Each pass consumes at least one character, because blanks and ">" are handled before the
        // key loop, so the loop always ends.
        if (text[i] == u'>')
            return i + 1;
        const qsizetype keyStart = i;
        while (i < n && !IsBlank(text[i]) && text[i] != u'=' && text[i] != u'>')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        QString value;
        if (i < n && text[i] == u'=') {
            ++i;
            if (i < n && text[i] == u'"') {
                // A quoted value may hold blanks and ">", as in title="a > b"; a missing closing
                // quote makes the tag one that never closes.
                const qsizetype close = text.indexOf(u'"', i + 1);
                if (close < 0)
                    return -1;
                value = text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !IsBlank(text[i]) && text[i] != u'>')
                    ++i;
                value = text.mid(valueStart, i - valueStart);
            }
        }
        // A key with no "=" is kept with an empty value, and a repeated key is kept twice.
        tag.parameters.append({key, value});
    }
    return -1;
}

template <class OnText, class OnTag>
void Scan(const QString& text, OnText onText, OnTag onTag)
{
    qsizetype from = 0;
    TTag tag;
    while (from < text.size()) {
        qsizetype start = text.indexOf(u'<', from);
        // Only a "<" followed by "#" starts a tag. In "a<b<#x>" the search finds index 1 first,
        // then moves on to 3.
        while (start >= 0 && (start + 1 >= text.size() || text[start + 1] != u'#'))
            start = text.indexOf(u'<', start + 1);
        if (start < 0)
            break;
        const qsizetype end = ReadTag(text, start, tag);
        if (end < 0)
            break; // never closes: the rest is text
        if (tag.name.isEmpty()) {
            // "<#" followed by a blank or ">" names no tag: it is text.
            onText(QStringView(text).mid(from, start + 2 - from));
            // Resuming just past "<#" rather than at the tag's end means "<# <#x>" still answers
            // the tag x.
            from = start + 2;
            continue;
        }
        // The text before the tag goes out before the tag's answer, so callers receive runs and
        // answers in document order.
        onText(QStringView(text).mid(from, start - from));
        onTag(tag);
        from = end;
    }
    // The tail is always emitted, even when it is empty, for example for an empty template.
    onText(QStringView(text).mid(from));
}

} // namespace

QString TTag::Parameter(const QString& wanted) const
{
    // The first matching key wins. An absent key and a key given with no value both return an
    // empty string.
    for (const auto& [key, value] : parameters)
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

QString TTagScanner::Fill(const QString& templateText, const Answer& answer)
{
    QString out;
    out.reserve(templateText.size());
    Scan(templateText, [&out](QStringView text) { out.append(text); },
         [&out, &answer](const TTag& tag) { out.append(answer(tag)); });
    return out;
}

void TTagScanner::Fill(const QString& templateText, const Answer& answer, const std::function<void(QStringView)>& text,
                       const std::function<void(const QString&)>& answered)
{
    Scan(templateText, [&text](QStringView run) { text(run); }, [&answered, &answer](const TTag& tag) { answered(answer(tag)); });
}

QList<TTag> TTagScanner::Tags(const QString& templateText)
{
    QList<TTag> tags;
    Scan(templateText, [](QStringView) {}, [&tags](const TTag& tag) { tags.append(tag); });
    return tags;
}
