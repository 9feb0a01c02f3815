/*
 * Hands out one printer, made on first call and kept for the run.
 */
#include "TProgramPrinter.h"

#include <QPrinter>

QPrinter& TProgramPrinter::Printer()
{
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}
