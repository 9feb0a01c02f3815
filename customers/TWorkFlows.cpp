/*
 * Creates new workflow actions from the collection's record base, with mode 0.
 */
#include "TWorkFlows.h"

#include "TIdentifiers.h"

TRef<TWorkFlow> TWorkFlows::NewWorkflow()
{
    TRef<TWorkFlow> workflow = StaticRefCast<TWorkFlow>(NewRecordBase(IdentifierKinds::WorkFlows));
    workflow->SetMode(0);
    return workflow;
}
