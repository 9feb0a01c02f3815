/*
 * Holds the template columns, built once on the first call.
 */
#include "TEmailTemplate.h"

const TEmailTemplate::Columns& TEmailTemplate::Cols()
{
    static const Columns columns;
    return columns;
}
