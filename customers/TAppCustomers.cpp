// The application object's accessors for the customers, their groups and the
// e-mail templates and the order completion actions.

#include "TApp.h"

#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TEmailTemplates.h"
#include "TWorkFlows.h"

TRef<TCustomers> TApp::Customers()
{
    return CachedCollection<TCustomers>(QStringLiteral("Customers"), QStringLiteral("Customers"));
}

TRef<TCustomerGroups> TApp::CustomerGroups()
{
    return CachedCollection<TCustomerGroups>(QStringLiteral("CustomerGroups"), QStringLiteral("EmailGroups"));
}

TRef<TEmailTemplates> TApp::EmailTemplates()
{
    return CachedCollection<TEmailTemplates>(QStringLiteral("EmailTemplates"), QStringLiteral("EmailTemplates"));
}

TRef<TWorkFlows> TApp::WorkFlows()
{
    return CachedCollection<TWorkFlows>(QStringLiteral("WorkFlows"), QStringLiteral("Workflow"));
}
