#pragma once

// Registers the order record classes (TOrder, TOrderProduct, TOrderProperty)
// with TRecordClasses, so that the export templates find them by name.
// Calling it again changes nothing.
void RegisterOrderRecordClasses();
