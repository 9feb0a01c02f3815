#include "TPageText.h"
#include "TWebPageText.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Extra pages and descriptions are HTML the merchant wrote or pasted from
// anywhere: every routine that takes them apart or rewrites their pictures
// and links gives some text for any input, and never loops.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPageText::RewriteFileSources(html);
    QString head = TPageText::ExtractHeadContent(html);
    TPageText::TakeTitle(head);
    TPageText::extractBODYTag(html);
    const QString content = TPageText::extractHTMLContentOnly(html);
    TPageText::InsertPageHead(html, QStringLiteral("<meta name=\"x\" content=\"y\">"));
    TPageText::WithoutEmptyHeadings(html);
    TPageText::UnescapeTemplateText(html);
    TPageText::EnsureHiddenFieldsTagText(html);
    TPageText::LocaliseImageReferences(html, QStringLiteral("images/"), QString(), QString());
    const QString body = TWebPageText::ExtractBody(html);
    TWebPageText::ReadBack(body, QStringLiteral("/nonexistent/store/HTML"));
    TWebPageText::ReplaceBody(html, content);
    TWebPageText::UnescapeTags(html);
    return 0;
}
