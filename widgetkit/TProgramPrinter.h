#pragma once

class QPrinter;

// The printer the merchant set up (File, Printer Setup): one for the whole
// run, so that every printout uses the set-up chosen there.
class TProgramPrinter
{
public:
    static QPrinter& Printer();
};
