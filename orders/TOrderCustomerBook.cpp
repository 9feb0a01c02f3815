#include "TOrderCustomerBook.h"

std::unique_ptr<TOrderCustomerBook> TOrderCustomerBook::OfStore(TApp&)
{
    return nullptr;
}
