#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;

// The order report on paper: laid out from its HTML with the report's own
// colours (backgrounds are always drawn), its pictures taken from the
// language library; shown in the print preview, from which the merchant
// prints, or printed to a printer straight away (a PDF file when the printer
// is set to one).
namespace TOrderPrint {

std::unique_ptr<QTextDocument> Document(const QString& html);
void Print(const QString& html, QPrinter& printer);
// The preview dialog, modal, over the printer the program prints with.
void Preview(QWidget* owner, const QString& html, const QString& title, QPrinter& printer);

} // namespace TOrderPrint
