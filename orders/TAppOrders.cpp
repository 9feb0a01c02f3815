// The application object's shared orders collection.

#include "TApp.h"
#include "TOrders.h"

TRef<TOrders> TApp::Orders()
{
    return CachedCollection<TOrders>(QStringLiteral("Orders"), QStringLiteral("CustomerOrders"));
}
