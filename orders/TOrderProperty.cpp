/*
 * The column declaration is built once, on first use.
 */
#include "TOrderProperty.h"

const TOrderProperty::Columns& TOrderProperty::Cols()
{
    static const Columns columns;
    return columns;
}
