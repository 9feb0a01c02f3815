#pragma once

// Registers the customer record classes (TCustomer, TCustomerGroup,
// TEmailTemplate, TWorkFlow) with TRecordClasses, so that import and export templates
// find them by name. Called once at start; calling it again changes nothing.
void RegisterCustomerRecordClasses();
